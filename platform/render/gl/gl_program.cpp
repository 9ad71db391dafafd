/*
 * Builds a GL program from two shader sources and owns its handle. Build compiles the vertex
 * shader, then the fragment shader, then links; the first failure ends it with no program and a
 * one-line message in error. A handle of 0 means nothing is owned, which is how a moved-from
 * program avoids a second delete. The calls need a current GL context, the destructor included.
 */
#include "platform/render/gl/gl_program.h"

#include <GLES3/gl3.h>

#include <vector>

namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The length counts the terminating null, so 1 also means an empty log.
    if (length <= 1) return "no log from the driver";
    std::vector<char> text(static_cast<size_t>(length));
    if (program)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return OneLine(text.data());
}

GLuint Compile(GLenum stage, std::string_view name, std::string_view source, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.data();
    // A string_view need not end in a null, so GL gets the length explicitly.
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log has to be read before the shader is deleted.
        error = std::string("the ") + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader of \"" +
                std::string(name) + "\" does not compile: " + InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// Joins the lines of a driver log with "; " and trims the end: "a" and "b" on lines of their own,
// each ended by a line break, give "a; b".
std::string OneLine(std::string_view log) {
    std::string out;
    for (char c : log) {
        if (c == '\r') continue;
        if (c == '\n')
            out += "; ";
        else if (c != '\0')
            out += c;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
    return out;
}

GlProgram::~GlProgram() {
    if (id != 0) glDeleteProgram(id);
}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    if (this != &other) {
        if (id != 0) glDeleteProgram(id);
        id = other.id;
        other.id = 0;
    }
    return *this;
}

std::optional<GlProgram> GlProgram::Build(std::string_view name, std::string_view vertexSource,
                                          std::string_view fragmentSource, std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, name, vertexSource, error);
    if (vs == 0) return std::nullopt;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, name, fragmentSource, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return std::nullopt;
    }
    GlProgram program;
    program.id = glCreateProgram();
    glAttachShader(program.id, vs);
    glAttachShader(program.id, fs);
    glLinkProgram(program.id);
    // An attached shader is only marked for deletion and goes away with the program, so this
    // covers both outcomes of the link.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "the shaders of \"" + std::string(name) + "\" do not link: " + InfoLog(program.id, true);
        // The failed program is deleted by the destructor of the local variable.
        return std::nullopt;
    }
    return program;
}

int GlProgram::Uniform(const char* name) const {
    // GL returns -1 for a name that is not an active uniform, including one the shader declares
    // but does not use, and setting location -1 is silently ignored.
    return glGetUniformLocation(id, name);
}
