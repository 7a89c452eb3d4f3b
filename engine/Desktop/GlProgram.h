#pragma once

#include <epoxy/gl.h>

#include <string>

namespace Engine {

// A linked vertex + fragment shader program; throws std::runtime_error with the driver's
// log when either does not compile or the program does not link.
class GlProgram {
public:
    GlProgram(const char* vertexSource, const char* fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void Use() const { glUseProgram(program); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(program, name); }

private:
    GLuint program = 0;
};

}  // namespace Engine
