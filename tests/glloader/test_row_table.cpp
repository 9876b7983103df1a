/*
 * Pins the content and order of extension_rows.txt by reading the file alone, without a GL
 * context. One test folds the rows into runs with the same prefix and compares each run's size,
 * first name and last name with a fixed list. The other looks inside the groups and checks chosen
 * pairs of neighbouring rows. A row that is added, removed or moved to another group shows in the
 * first test, and some reorderings within a group only in the second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Blank lines and lines starting with # are not rows. If the file cannot be opened the result is
// empty, and both tests then fail on their comparisons instead of passing without data.
std::vector<std::string> table_rows() {
  std::vector<std::string> rows;
  std::ifstream in(std::string(HOKUVA_SOURCE_DIR) + "/glloader/extension_rows.txt");
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') rows.push_back(line);
  }
  return rows;
}

// One run of consecutive rows with the same prefix. The first and last names are stored without
// the prefix.
struct group_t {
  std::string prefix;
  size_t count;
  std::string first;
  std::string last;
  // The defaulted comparison covers all four members, and the comparison of the two vectors at the
  // end of the test relies on it.
  bool operator==(const group_t&) const = default;
};

// GoogleTest uses this operator to print a group when the comparison fails, and would otherwise
// show raw bytes. It finds the operator by argument type, so it has to stay in the namespace of
// group_t.
std::ostream& operator<<(std::ostream& out, const group_t& g) {
  return out << g.prefix << " (" << g.count << "): " << g.first << " .. " << g.last;
}

// The vendor prefix of a row: everything up to the second underscore.
std::string prefix_of(const std::string& row) {
  // For GL_ARB_sync the underscores are at 2 and 6, so the first 7 characters, GL_ARB_, are
  // returned. Without a second underscore, find returns npos, adding 1 wraps to 0 and the prefix
  // is empty.
  size_t first = row.find('_');
  size_t second = row.find('_', first + 1);
  return row.substr(0, second + 1);
}

TEST(RowTable, GroupsComeInTheirOrderWithTheirSizesAndEnds) {
  std::vector<group_t> groups;
  for (const std::string& row : table_rows()) {
    std::string prefix = prefix_of(row);
    std::string name = row.substr(prefix.size());
    // Only the latest group is compared, so a prefix that returns after another one opens a second
    // group. A row placed outside its block therefore changes the list and fails the test, even if
    // the totals still agree.
    if (groups.empty() || groups.back().prefix != prefix) groups.push_back({prefix, 0, name, name});
    // A new group starts with count 0 because this line also counts the row that opened it.
    ++groups.back().count;
    // Overwritten for every row, so when the run ends it holds the run's final name. A group with
    // one row, such as GL_S3_, has the same first and last name.
    groups.back().last = name;
  }
  // The counts add up to 655 rows: 17 core versions, 584 GL extensions and 54 WGL extensions. A
  // change to the row file has to be carried over here and to the other tests that state these
  // totals.
  const std::vector<group_t> expected = {
    {"GL_3DFX_", 3, "multisample", "texture_compression_FXT1"},
    {"GL_AMD_", 36, "blend_minmax_factor", "vertex_shader_viewport_index"},
    {"GL_APPLE_", 16, "aux_depth_stencil", "ycbcr_422"},
    {"GL_ARB_", 171, "arrays_of_arrays", "window_pos"},
    {"GL_ATI_", 16, "draw_buffers", "vertex_streams"},
    {"GL_EXT_", 109, "422_pixels", "x11_sync_object"},
    {"GL_GREMEDY_", 2, "frame_terminator", "string_marker"},
    {"GL_HP_", 4, "convolution_border_modes", "texture_lighting"},
    {"GL_IBM_", 6, "cull_vertex", "vertex_array_lists"},
    {"GL_INGR_", 3, "blend_func_separate", "interlace_read"},
    {"GL_INTEL_", 7, "blackhole_render", "performance_query"},
    {"GL_KHR_", 11, "blend_equation_advanced_coherent", "texture_compression_astc_sliced_3d"},
    {"GL_MESA_", 6, "pack_invert", "ycbcr_texture"},
    {"GL_MESAX_", 1, "texture_stack", "texture_stack"},
    {"GL_NV_", 109, "alpha_to_coverage_dither_control", "viewport_swizzle"},
    {"GL_NVX_", 4, "blend_equation_advanced_multi_draw_buffers", "linked_gpu_multicast"},
    {"GL_OES_", 6, "byte_coordinates", "single_precision"},
    {"GL_OML_", 3, "interlace", "subsample"},
    {"GL_OVR_", 2, "multiview", "multiview2"},
    {"GL_PGI_", 2, "misc_hints", "vertex_hints"},
    {"GL_REND_", 1, "screen_coordinates", "screen_coordinates"},
    {"GL_S3_", 1, "s3tc", "s3tc"},
    {"GL_SGI_", 3, "color_matrix", "texture_color_table"},
    {"GL_SGIS_", 15, "detail_texture", "texture4D"},
    {"GL_SGIX_", 38, "async_histogram", "ycrcba"},
    {"GL_SUN_", 6, "convolution_border_modes", "vertex"},
    {"GL_SUNX_", 1, "constant_data", "constant_data"},
    {"GL_VERSION_", 17, "1_2", "4_6"},
    {"GL_WIN_", 2, "phong_shading", "specular_fog"},
    {"WGL_3DFX_", 1, "multisample", "multisample"},
    {"WGL_3DL_", 1, "stereo_control", "stereo_control"},
    {"WGL_AMD_", 1, "gpu_association", "gpu_association"},
    {"WGL_ARB_", 15, "buffer_region", "robustness_share_group_isolation"},
    {"WGL_ATI_", 1, "pixel_format_float", "pixel_format_float"},
    {"WGL_EXT_", 14, "colorspace", "swap_control"},
    {"WGL_I3D_", 6, "digital_video_control", "swap_frame_usage"},
    {"WGL_NV_", 14, "copy_image", "video_output"},
    {"WGL_OML_", 1, "sync_control", "sync_control"},
  };
  EXPECT_EQ(groups, expected);
}

// Within a group the order is the table's, not an alphabetical one.
TEST(RowTable, NeighboursKeepTheTablesOrder) {
  const std::vector<std::string> rows = table_rows();
  // Many pairs are names where plain sorting would give the opposite order, such as
  // GL_ARB_draw_buffers_blend, which stands before the shorter GL_ARB_draw_buffers. Sorting the
  // file would break them.
  const std::vector<std::pair<std::string, std::string>> neighbours = {
      {"GL_ARB_draw_buffers_blend", "GL_ARB_draw_buffers"},
      {"GL_ARB_enhanced_layouts", "GL_ARB_ES2_compatibility"},
      {"GL_ARB_ES3_compatibility", "GL_ARB_explicit_attrib_location"},
      {"GL_ARB_fragment_program_shadow", "GL_ARB_fragment_program"},
      {"GL_ARB_robustness_isolation", "GL_ARB_robustness"},
      {"GL_ARB_texture_compression_rgtc", "GL_ARB_texture_compression"},
      {"GL_ARB_transform_feedback_overflow_query", "GL_ARB_transform_feedback2"},
      {"GL_EXT_draw_range_elements", "GL_EXT_EGL_image_storage"},
      {"GL_EXT_texture", "GL_EXT_texture3D"},
      {"GL_NV_conservative_raster_underestimation", "GL_NV_conservative_raster"},
      {"GL_NV_fragment_program", "GL_NV_fragment_program2"},
      {"GL_SGIX_async_pixel", "GL_SGIX_async"},
      {"GL_SGIS_texture_select", "GL_SGIS_texture4D"},
      {"WGL_EXT_swap_control_tear", "WGL_EXT_swap_control"},
      {"WGL_NV_DX_interop", "WGL_NV_DX_interop2"},
  };
  for (const auto& [before, after] : neighbours) {
    auto at = std::find(rows.begin(), rows.end(), before);
    // Both assertions must come before the comparison: the first keeps at + 1 within the vector,
    // and the second keeps the end iterator from being dereferenced when the row is the last one.
    ASSERT_NE(at, rows.end()) << before;
    ASSERT_NE(at + 1, rows.end()) << before;
    EXPECT_EQ(*(at + 1), after) << "after " << before;
  }
}

}  // namespace
