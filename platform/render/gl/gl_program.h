#pragma once
// A linked GLSL ES 3.00 program. Building one that fails to compile or link gives no program
// and one line that names the program, the stage and the driver's own words.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class GlProgram {
  public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(GlProgram&& other) noexcept : id(other.id) { other.id = 0; }
    GlProgram& operator=(GlProgram&& other) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Compiles and links; on failure returns nothing and sets error to one line such as
    /// `the fragment shader of "mesh" does not compile: 0:4(2): error: ...`. Needs a current
    /// GL context.
    static std::optional<GlProgram> Build(std::string_view name, std::string_view vertexSource,
                                          std::string_view fragmentSource, std::string& error);

    uint32_t Id() const { return id; }
    /// The location of a uniform, -1 when the program has none of that name.
    int Uniform(const char* name) const;

  private:
    uint32_t id = 0;
};

/// The driver's log squeezed to one line: line breaks become "; ", trailing ones go.
std::string OneLine(std::string_view log);
