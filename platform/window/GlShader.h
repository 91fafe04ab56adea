#pragma once
// A linked GLSL program. Compile and link faults are logged with the driver's message.
#include <cstddef>
#include <string>

namespace heist {

/// A byte offset into the bound buffer, in the pointer form the GL vertex calls take.
inline const void* glBufferOffset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr): GL's API
}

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
