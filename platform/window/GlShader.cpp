/*
 * Compiles a vertex and a fragment shader, links them and keeps the program for use and uniform
 * lookups. build must succeed before use has a program to select; until then the id is 0.
 */
#include "platform/window/GlShader.h"

#include <epoxy/gl.h>

#include "platform/core/Log.h"

namespace heist {

namespace {
GLuint compile(const char* name, GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Longer driver messages are cut to 2047 characters and a terminator.
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::error(std::string("shader ") + name +
                   (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " does not compile: " + log);
        glDeleteShader(s);
        // GL never gives a shader the name 0, so it can stand for failure.
        return 0;
    }
    return s;
}
}  // namespace

GlShader::~GlShader() {
    if (program_) glDeleteProgram(program_);
}

bool GlShader::build(const char* name, const char* vs, const char* fs) {
    // Both stages are compiled before either is checked, so faults in both are logged in one go.
    GLuint v = compile(name, GL_VERTEX_SHADER, vs);
    GLuint f = compile(name, GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The shaders are only marked for deletion while attached; GL frees them along with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::error(std::string("shader ") + name + " does not link: " + log);
        glDeleteProgram(p);
        return false;
    }
    // The old program is replaced only once the new one has linked, so a failed rebuild leaves the
    // previous one usable.
    if (program_) glDeleteProgram(program_);
    program_ = p;
    return true;
}

int GlShader::uniform(const char* name) const {
    // GL ignores uniform writes to location -1, which is also what an unknown name gives.
    return program_ ? glGetUniformLocation(program_, name) : -1;
}

void GlShader::use() const {
    glUseProgram(program_);
}

}  // namespace heist
