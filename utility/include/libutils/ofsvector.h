#pragma once
// Reference-counted byte buffers that can be filled from a file in one read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace libutils {

// Access mode of the file an allocation is measured from. An integer, so
// callers may pass 0 or 1 directly; any other value reads only.
using e_prot_t = int;
inline constexpr e_prot_t e_prot_readonly = 0;
inline constexpr e_prot_t e_prot_readwrite = 1;

// Opaque application context; accepted and ignored.
struct android_app;

extern const char* memory_error;

class alloc_new {
 public:
  // Without a file name: size bytes, contents undefined. With a file name
  // and size 0: size becomes the file's length; null (nothing allocated)
  // when the file cannot be opened or measured. With a file name, up to
  // size bytes are read from the file's start; bytes the file does not
  // supply are zero.
  void* allocate(std::size_t& size, const char* filename, e_prot_t prot, std::size_t extra,
                 android_app* app);
  // Keeps the first min(recorded count, size) bytes; frees ptr.
  void* reallocate(void* ptr, std::size_t size);
  void deallocate(void* ptr);

  std::uint64_t m_size = 0;
};

// A handle to a storage block shared by every handle copied from it.
// Nothing is synchronised: concurrent readers are fine, writers are not.
template <class T, class A>
class refvector2 {
  // Every count is a byte count.
  static_assert(sizeof(T) == 1 && std::is_trivially_copyable_v<T>);

 public:
  refvector2() = default;
  refvector2(const refvector2& other) : m_block(other.m_block) {
    if (m_block) ++m_block->m_refcount;
  }
  refvector2(refvector2&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
  refvector2& operator=(const refvector2& other) {
    if (other.m_block) ++other.m_block->m_refcount;
    deallocate();
    m_block = other.m_block;
    return *this;
  }
  refvector2& operator=(refvector2&& other) noexcept {
    if (this != &other) {
      deallocate();
      m_block = other.m_block;
      other.m_block = nullptr;
    }
    return *this;
  }

  virtual bool empty() const { return !m_block || m_block->m_size == 0; }
  virtual std::size_t size() const { return m_block ? m_block->m_size : 0; }
  virtual T* begin() { return m_block ? m_block->m_data : nullptr; }
  virtual T* end() { return m_block ? m_block->m_data + m_block->m_size : nullptr; }
  virtual const T* begin() const { return m_block ? m_block->m_data : nullptr; }
  virtual const T* end() const { return m_block ? m_block->m_data + m_block->m_size : nullptr; }
  virtual T& operator[](std::size_t i) { return m_block->m_data[i]; }
  virtual const T& operator[](std::size_t i) const { return m_block->m_data[i]; }
  virtual T* operator->() { return begin(); }
  virtual const T* operator->() const { return begin(); }

  // With keep, the first min(size, old size) old bytes are copied over the
  // start of the new block; a failed load leaves the handle as keep made it.
  virtual bool load(std::size_t size, const char* filename, e_prot_t prot, std::size_t extra,
                    bool keep, android_app* app) {
    if (!keep) deallocate();
    // Owned here until filled, so an allocation failure leaks no block.
    std::unique_ptr<block_t> fresh(new block_t);
    fresh->m_size = size;
    std::size_t allocated = size;
    fresh->m_data = static_cast<T*>(fresh->m_alloc.allocate(allocated, filename, prot, extra, app));
    if (!fresh->m_data) return false;
    fresh->m_size = allocated;
    fresh->m_refcount = 1;
    if (m_block) {
      const std::size_t n = std::min<std::size_t>({size, allocated, m_block->m_size});
      if (n) std::memcpy(fresh->m_data, m_block->m_data, n);
      deallocate();
    }
    m_block = fresh.release();
    return true;
  }

  // Grows or shrinks the shared block in place: every sharing handle sees it.
  virtual bool resize(std::size_t n, std::size_t extra) {
    if (m_block) {
      // The new size only once the new data exists: a failed reallocation
      // leaves the block as it was, never larger than its data.
      m_block->m_data = static_cast<T*>(m_block->m_alloc.reallocate(m_block->m_data, n));
      m_block->m_size = n;
    } else {
      m_block = make_block(n, extra);
    }
    return m_block->m_data != nullptr;
  }

  virtual void clear() { deallocate(); }

  virtual ~refvector2() { deallocate(); }

 protected:
  struct block_t {
    std::uint64_t m_refcount = 0;
    std::uint64_t m_size = 0;
    A m_alloc;
    T* m_data = nullptr;
  };

  // A new unfilled block of n bytes with reference count 1.
  static block_t* make_block(std::size_t n, std::size_t extra) {
    std::unique_ptr<block_t> block(new block_t);
    std::size_t allocated = n;
    block->m_data =
        static_cast<T*>(block->m_alloc.allocate(allocated, nullptr, e_prot_readwrite, extra, nullptr));
    block->m_size = allocated;
    block->m_refcount = 1;
    return block.release();
  }

  // Drops this handle's reference; the last one frees the block.
  void deallocate() {
    if (!m_block) return;
    if (--m_block->m_refcount == 0) {
      m_block->m_alloc.deallocate(m_block->m_data);
      delete m_block;
    }
    m_block = nullptr;
  }

  block_t* m_block = nullptr;
};

// A refvector2 seen through a window of m_offset bytes in and at most
// m_limit bytes long. Changing the block resets the window to all of it.
template <class T, class A>
class ofsvector : public refvector2<T, A> {
  using base = refvector2<T, A>;

 public:
  static constexpr std::uint64_t no_limit = ~std::uint64_t{0};

  ofsvector() = default;
  ofsvector(const ofsvector&) = default;
  ofsvector(ofsvector&& other) noexcept
      : base(std::move(other)), m_offset(other.m_offset), m_limit(other.m_limit) {
    other.reset_window();
  }
  ofsvector& operator=(const ofsvector&) = default;
  ofsvector& operator=(ofsvector&& other) noexcept {
    if (this != &other) {
      base::operator=(std::move(other));
      m_offset = other.m_offset;
      m_limit = other.m_limit;
      other.reset_window();
    }
    return *this;
  }

  bool empty() const override { return base::empty() || m_limit == 0; }
  std::size_t size() const override {
    const std::size_t whole = base::size();
    const std::size_t shown = whole > m_offset ? whole - m_offset : 0;
    return shown > m_limit ? m_limit : shown;
  }
  T* begin() override { return this->m_block ? base::begin() + m_offset : nullptr; }
  T* end() override { return this->m_block ? begin() + size() : nullptr; }
  const T* begin() const override { return this->m_block ? base::begin() + m_offset : nullptr; }
  const T* end() const override { return this->m_block ? begin() + size() : nullptr; }
  T& operator[](std::size_t i) override { return begin()[i]; }
  const T& operator[](std::size_t i) const override { return begin()[i]; }
  T* operator->() override { return begin(); }
  const T* operator->() const override { return begin(); }

  bool load(std::size_t size, const char* filename, e_prot_t prot, std::size_t extra, bool keep,
            android_app* app) override {
    const bool ok = base::load(size, filename, prot, extra, keep, app);
    reset_window();
    return ok;
  }

  // Always detaches: handles that shared the old block keep its contents.
  bool resize(std::size_t n, std::size_t extra) override {
    if (!this->m_block) {
      const bool ok = base::resize(n, extra);
      reset_window();
      return ok;
    }
    typename base::block_t* fresh = base::make_block(n, extra);
    const std::size_t kept = std::min(n, size());
    if (kept) std::memcpy(fresh->m_data, begin(), kept);
    base::deallocate();
    this->m_block = fresh;
    reset_window();
    return true;
  }

  void clear() override {
    base::clear();
    reset_window();
  }

  ~ofsvector() override = default;

 protected:
  void reset_window() {
    m_offset = 0;
    m_limit = no_limit;
  }

  std::uint64_t m_offset = 0;
  std::uint64_t m_limit = no_limit;
};

}  // namespace libutils
