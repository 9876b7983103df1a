#!/usr/bin/env python3
"""Writes the C++ source that holds the web page's parts as strings: the
HTML template, its style, its scripts and the WebAssembly module (inlined
in its JavaScript), or no module when it was not built.

    embed_page.py OUT.cpp PAGE.html PAGE.css SHADERS.js PAGE.js [MODULE.js]
"""
import sys


def literal(name, text):
    # Raw strings in pieces: compilers limit one literal's length.
    pieces = [text[i:i + 60000] for i in range(0, len(text), 60000)] or [""]
    body = "\n".join(f'R"hokuva_page({p})hokuva_page"' for p in pieces)
    return f"const char* const {name}[] = {{\n{body.replace(chr(10) + 'R', ',' + chr(10) + 'R')},\n  nullptr}};\n"


def main():
    out, html, css, shaders, page = sys.argv[1:6]
    module = sys.argv[6] if len(sys.argv) > 6 else None
    read = lambda p: open(p, encoding="utf-8").read()
    parts = [("s_html", read(html)), ("s_style", read(css)), ("s_shaders", read(shaders)),
             ("s_page", read(page)), ("s_module", read(module) if module else "")]
    for name, text in parts:
        if ")hokuva_page\"" in text:
            sys.exit(f"{name}: holds the literal's end marker")
    with open(out, "w", encoding="utf-8") as f:
        f.write("// Written by web/embed_page.py from web/page/ and the WebAssembly build.\n")
        f.write('#include "web_page_parts.h"\n\nnamespace hokuva {\n\nnamespace {\n\n')
        for name, text in parts:
            f.write(literal(name, text))
        f.write("\nstd::string joined(const char* const* pieces) {\n  std::string out;\n"
                "  for (; *pieces; ++pieces) out += *pieces;\n  return out;\n}\n\n}  // namespace\n\n")
        f.write("web_page_parts_t web_page_parts() {\n")
        f.write("  return {joined(s_html), joined(s_style), joined(s_shaders), joined(s_page), joined(s_module)};\n}\n")
        f.write("\n}  // namespace hokuva\n")


if __name__ == "__main__":
    main()
