#pragma once
// A linked GLSL program. Compile and link faults are logged with the driver's message.
#include <string>

namespace heist {

class GlShader {
public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    /// Builds the program; false (logged, naming `name`) on a compile or link fault.
    bool build(const char* name, const char* vertexSource, const char* fragmentSource);
    unsigned id() const { return program_; }
    int uniform(const char* name) const;
    void use() const;

private:
    unsigned program_ = 0;
};

}  // namespace heist
