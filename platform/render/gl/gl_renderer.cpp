/*
 * Draws a 3D scene and a 2D interface with OpenGL ES 3.0 into an offscreen framebuffer, which is
 * then shown in the window or read back as an image. Create builds the shader programs, the mesh
 * buffers and one vertex array per kind of geometry, and gives up with an error line if a step
 * fails. Draw then runs per frame: the interface's camera views go into textures of their own,
 * next come the sky and the main scene, and the interface quads are blended on top. DrawScene
 * serves both the views and the main scene, and its passes rely on the blend, depth and cull state
 * left by the pass before. Present and ReadPixels work from the finished offscreen picture, so
 * they belong after Draw. The methods need a current GL context.
 */
#include "platform/render/gl/gl_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <span>

#include "platform/render/gl/gl_program.h"
#include "platform/render/material.h"
#include "platform/render/internal/mesh_geometry.h"

namespace {

// Locations 0 and 1 come from the mesh and 2 to 6 from the instance buffer, in the layout
// PointInstances sets. The normal rule by example: with an x scale of 2, the first column is
// (2,0,0) and its squared length 4, so a normal of x = 1 becomes 2 * 1/4 = 0.5, the inverse scale.
// The floor of 1e-8 avoids dividing by zero when an axis is scaled flat. v_radial reaches 1 at a
// distance of 0.5 from the mesh's y axis.
const char* const MESH_VS = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_model0;
layout(location = 3) in vec4 a_model1;
layout(location = 4) in vec4 a_model2;
layout(location = 5) in vec4 a_model3;
layout(location = 6) in vec4 a_color;
uniform mat4 u_viewProjection;
out vec3 v_normal;
out vec4 v_color;
out vec3 v_world;
out float v_radial;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    // For a placement of translation, rotation and scale, the normal's matrix is the rotation
    // over the scale: the model's 3x3 times the normal divided by the squared scale.
    mat3 m = mat3(model);
    vec3 s2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-8));
    v_normal = m * (a_normal / s2);
    v_color = a_color;
    v_world = world.xyz;
    v_radial = length(a_position.xz) * 2.0;
    gl_Position = u_viewProjection * world;
}
)";

// Mode 1 draws a flat colour whose alpha fades from the centre: full up to a v_radial of 0.25,
// half at 0.625, none at 1, with neither light nor fog. Mode 0 lights the surface, and a gloss
// above 0 adds a highlight, whose exponent runs from 8 towards 128 at gloss 1, and a rim. u_fog
// holds the start distance and one over the fog's length: with start 10 and end 60 it is (10,
// 0.02), so a point 35 away is half fog.
const char* const MESH_FS = R"(#version 300 es
precision highp float;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
uniform vec3 u_eye;
uniform int u_mode;
uniform float u_gloss;
in vec3 v_normal;
in vec4 v_color;
in vec3 v_world;
in float v_radial;
out vec4 o_color;
void main() {
    if (u_mode == 1) {
        o_color = vec4(v_color.rgb, v_color.a * (1.0 - smoothstep(0.25, 1.0, v_radial)));
        return;
    }
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 rgb = v_color.rgb * (u_ambient + u_lightColor * max(dot(n, u_toLight), 0.0));
    if (u_gloss > 0.0) {
        vec3 toEye = normalize(u_eye - v_world);
        float highlight = pow(max(dot(n, normalize(u_toLight + toEye)), 0.0), 8.0 + 120.0 * u_gloss);
        float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
        rgb += u_lightColor * (highlight * (0.35 + 0.65 * u_gloss)) + (rim * 0.35 * u_gloss) * mix(v_color.rgb, vec3(1.0), 0.5);
    }
    float fog = clamp((distance(v_world, u_eye) - u_fog.x) * u_fog.y, 0.0, 1.0);
    o_color = vec4(mix(rgb, u_fogColor, fog), v_color.a);
}
)";

// The positions are already in world space, so there is no model matrix and v_world is the
// attribute itself, kept for the fog distance.
const char* const BAND_VS = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
uniform mat4 u_viewProjection;
out vec4 v_color;
out vec3 v_world;
void main() {
    v_color = a_color;
    v_world = a_position;
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// The colour is used unlit. Fog changes the rgb and leaves alpha alone, so a translucent band
// stays equally translucent in the distance.
const char* const BAND_FS = R"(#version 300 es
precision highp float;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
uniform vec3 u_eye;
in vec4 v_color;
in vec3 v_world;
out vec4 o_color;
void main() {
    float fog = clamp((distance(v_world, u_eye) - u_fog.x) * u_fog.y, 0.0, 1.0);
    o_color = vec4(mix(v_color.rgb, u_fogColor, fog), v_color.a);
}
)";

// Corners run from -0.5 to 0.5 along the camera's right and up vectors, so the quad faces the
// camera and a_centerSize.w is its full width: a size of 2 reaches 1 unit to each side. v_corner
// is doubled to run from -1 to 1 for the round fade in the fragment shader.
const char* const BILLBOARD_VS = R"(#version 300 es
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_centerSize;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProjection;
uniform vec3 u_right;
uniform vec3 u_up;
out vec4 v_color;
out vec2 v_corner;
void main() {
    vec3 world = a_centerSize.xyz + (u_right * a_corner.x + u_up * a_corner.y) * a_centerSize.w;
    v_color = a_color;
    v_corner = a_corner * 2.0;
    gl_Position = u_viewProjection * vec4(world, 1.0);
}
)";

// Turns the square into a soft disc: solid up to 0.6 of the radius, half alpha at 0.8 and gone at
// 1. The square's corners lie at about 1.41 and are discarded.
const char* const BILLBOARD_FS = R"(#version 300 es
precision mediump float;
in vec4 v_color;
in vec2 v_corner;
out vec4 o_color;
void main() {
    float edge = 1.0 - smoothstep(0.6, 1.0, length(v_corner));
    if (edge <= 0.0) discard;
    o_color = vec4(v_color.rgb, v_color.a * edge);
}
)";

// The sky: one triangle over the whole target, coloured by height in the picture.
const char* const SKY_VS = R"(#version 300 es
out float v_height;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    v_height = corner.y * 0.5 + 0.5;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

// v_height is 0 at the bottom of the picture and 1 at the top. Below u_blend.x the sky is the
// horizon colour, above u_blend.y the top colour, with a smooth step between them.
const char* const SKY_FS = R"(#version 300 es
precision mediump float;
uniform vec3 u_horizon;
uniform vec3 u_top;
uniform vec2 u_blend;
in float v_height;
out vec4 o_color;
void main() {
    o_color = vec4(mix(u_horizon, u_top, smoothstep(u_blend.x, u_blend.y, v_height)), 1.0);
}
)";

// Positions are in pixels of the render target with y growing upwards, since nothing is flipped
// here: for a width of 800, x = 200 gives 200 / 800 * 2 - 1 = -0.5.
const char* const UI_VS = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_size;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position / u_size * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Interface textures are kept with premultiplied alpha, so filtering at a sprite's edge never
// pulls in the colour of its transparent pixels; the quad's colour is premultiplied here.
const char* const UI_FS = R"(#version 300 es
precision mediump float;
uniform sampler2D u_texture;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    o_color = texture(u_texture, v_uv) * vec4(v_color.rgb * v_color.a, v_color.a);
}
)";

// Corners arrive in world space, so the quads keep their place and facing whichever way the camera
// looks.
const char* const WORLD_QUAD_VS = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProjection;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_world = a_position;
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// Texels with a combined alpha under 0.1 are discarded because this pass writes depth, and an
// empty texel would otherwise hide what is drawn behind it later. The texture is already
// premultiplied, so its rgb still needs the quad's alpha but not its own. The result needs a blend
// of GL_ONE and GL_ONE_MINUS_SRC_ALPHA.
const char* const WORLD_QUAD_FS = R"(#version 300 es
precision highp float;
uniform sampler2D u_texture;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
uniform vec3 u_eye;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
out vec4 o_color;
void main() {
    vec4 t = texture(u_texture, v_uv);
    if (t.a * v_color.a < 0.1) discard;
    float fog = clamp((distance(v_world, u_eye) - u_fog.x) * u_fog.y, 0.0, 1.0);
    float a = t.a * v_color.a;
    // Premultiplied: the fog colour is scaled by the coverage like the text's own.
    vec3 rgb = mix(t.rgb * v_color.rgb, u_fogColor * t.a, fog) * v_color.a;
    o_color = vec4(rgb, a);
}
)";

// One mesh on the GPU. The vertex array remembers the index buffer and the vertex attributes; the
// instance attributes are pointed anew before each draw.
struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
};

// The layout is read by the attribute pointers Create sets for uiVao: two floats of position, two
// of texture coordinate, then the colour as four floats. Changing a field means changing those
// pointers and UI_VS too.
struct UiVertex {
    float x, y, u, v;
    Rgba color;
};

// Read by the pointers of worldVao. The position must stay first, because its pointer uses offset
// 0 and not offsetof.
struct WorldQuadVertex {
    Vec3 position;
    float u, v;
    Rgba color;
};

// Straight alpha to premultiplied, for the interface's textures.
std::vector<uint8_t> Premultiplied(const uint8_t* rgba, size_t pixels) {
    // Reads pixels * 4 bytes, so the caller's rows must be tightly packed RGBA.
    std::vector<uint8_t> out(rgba, rgba + pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* p = &out[i * 4];
        const unsigned a = p[3];
        // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
        // 100. Alpha 255 keeps a channel unchanged and alpha 0 makes it 0.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
    }
    return out;
}

const char* ErrorName(GLenum e) {
    switch (e) {
        case GL_INVALID_ENUM:
            return "invalid enum";
        case GL_INVALID_VALUE:
            return "invalid value";
        case GL_INVALID_OPERATION:
            return "invalid operation";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "invalid framebuffer operation";
        case GL_OUT_OF_MEMORY:
            return "out of memory";
        default:
            return "unknown error";
    }
}

// A colour texture and a depth buffer of w x h on framebuffer (each made on first use), left
// bound; the framebuffer's status.
GLenum MakeColorDepthTarget(GLuint& framebuffer, GLuint& color, GLuint& depth, int w, int h) {
    // The framebuffer's name stands for all three objects, so they must be made and cleared
    // together. On a later call the same names get new storage, and a texture name held elsewhere
    // stays valid across a resize.
    if (framebuffer == 0) {
        glGenFramebuffers(1, &framebuffer);
        glGenTextures(1, &color);
        glGenRenderbuffers(1, &depth);
    }
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There is just one mip level, and GL's default minifying filter expects a full chain; without
    // this line the texture would be incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

}  // namespace

// The GL objects behind the renderer and the scratch vectors used to fill them. Names start at 0,
// which GL's delete calls ignore, so a half-built renderer can be destroyed like a finished one.
struct GlRenderer::Impl {
    GlProgram mesh, band, billboard, ui, worldQuad, sky;
    std::array<GpuMesh, 7> meshes{};  // the six kinds, then the shadow disc
    // Shared by the mesh and shadow passes, so its contents depend on which of them uploaded last.
    GLuint instanceBuffer = 0;
    GLuint bandVao = 0, bandBuffer = 0;
    GLuint billboardVao = 0, cornerBuffer = 0, billboardBuffer = 0;
    GLuint uiVao = 0, uiBuffer = 0;
    GLuint worldVao = 0, worldBuffer = 0;
    GLuint skyVao = 0;
    GLuint whiteTexture = 0;
    GLuint framebuffer = 0, colorTexture = 0, depthBuffer = 0;
    // The pictures of the interface's camera views, by view index (0 unused), kept across frames.
    struct ViewTarget {
        GLuint framebuffer = 0, color = 0, depth = 0;
        int width = 0, height = 0;
        // Remembers the driver's answer for the current size, so a refused target is not tried
        // again each frame until its size changes.
        bool complete = false;
    };
    std::vector<ViewTarget> viewTargets;
    // The three scratch vectors are cleared and refilled at each use but kept here, so their
    // memory is reused from frame to frame.
    std::vector<UiVertex> uiVertices;
    std::vector<WorldQuadVertex> worldVertices;
    std::vector<float> billboardData;
    // Points at the renderer's own stats and is not owned. Create sets it before anything is
    // drawn, and CountDraw relies on that.
    RenderStats* stats = nullptr;

    void CountDraw() { ++stats->drawCalls; }

    // Makes the static buffers of one mesh and records them in a new vertex array. Indices are 16
    // bits wide, which the GL_UNSIGNED_SHORT in DrawInstances must match.
    GpuMesh Upload(const MeshGeometry& g) {
        GpuMesh m;
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(MeshVertex)),
                     g.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glGenBuffers(1, &m.indices);
        // The index buffer binding is part of the vertex array's state, so this has to happen
        // while m.vao is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * sizeof(uint16_t)),
                     g.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(g.indices.size());
        // Attributes 2 to 6 advance once per instance. They are enabled here without a pointer, so
        // PointInstances has to run before this mesh is drawn.
        for (GLuint a = 2; a <= 6; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        return m;
    }

    // Points the instance attributes of the bound mesh at instances [first, ...) of the buffer.
    static void PointInstances(uint32_t first) {
        // ES 3.0 has no draw call that takes a first instance, so the start is built into the
        // attribute offsets: a batch with first = 10 begins 10 * sizeof(MeshInstance) bytes in.
        const size_t base = static_cast<size_t>(first) * sizeof(MeshInstance);
        // A mat4 attribute takes four locations, one per column. Each column is four floats, so
        // they lie 0, 16, 32 and 48 bytes into the model. The pointers capture the buffer bound to
        // GL_ARRAY_BUFFER at this moment.
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  reinterpret_cast<void*>(base + offsetof(MeshInstance, model) + c * 16));
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
    }

    // Draws count instances of m, starting at first, from whatever the instance buffer holds now;
    // the caller must have uploaded the matching data. The program and its uniforms must be set as
    // well.
    void DrawInstances(const GpuMesh& m, const std::vector<MeshInstance>& list, uint32_t first,
                       uint32_t count) {
        glBindVertexArray(m.vao);
        // Bound before PointInstances, since a vertex array does not store this binding and the
        // pointers would otherwise refer to whichever buffer was bound last.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        PointInstances(first);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(count));
        CountDraw();
        (void)list;
    }

    // Target i made (or remade) at w x h; false when GL refuses it.
    bool PrepareView(size_t i, int w, int h) {
        // Targets are addressed by view index, so gaps are filled with empty entries that have no
        // GL objects. Growing may move the entries, so no reference to one may be held across this
        // call.
        if (viewTargets.size() <= i) viewTargets.resize(i + 1);
        ViewTarget& v = viewTargets[i];
        // An unchanged size returns early without binding anything, so the caller has to bind the
        // framebuffer itself.
        if (v.framebuffer != 0 && v.width == w && v.height == h) return v.complete;
        v.complete = MakeColorDepthTarget(v.framebuffer, v.color, v.depth, w, h) == GL_FRAMEBUFFER_COMPLETE;
        v.width = w;
        v.height = h;
        return v.complete;
    }

    // Replaces the whole contents of a streaming buffer and leaves it bound to GL_ARRAY_BUFFER.
    // The buffer keeps its name, so attribute pointers recorded in vertex arrays stay valid. With
    // no bytes the store is just emptied and data is not read.
    void Upload(GLuint buffer, const void* data, size_t bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // Orphan the old store so the driver need not wait for last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
        if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }
};

// Needs the GL context to be current. The programs are not deleted here: they are members of Impl
// and go when impl is destroyed after this body. Apart from the white one, textures handed out by
// CreateTexture are not tracked, so their holders must delete them.
GlRenderer::~GlRenderer() {
    if (!impl) return;
    for (GpuMesh& m : impl->meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    const GLuint buffers[] = {impl->instanceBuffer,  impl->bandBuffer, impl->cornerBuffer,
                              impl->billboardBuffer, impl->uiBuffer,   impl->worldBuffer};
    // The counts 6 and here below 5 are written by hand and must follow the arrays when a buffer
    // or vertex array is added.
    glDeleteBuffers(6, buffers);
    const GLuint arrays[] = {impl->bandVao, impl->billboardVao, impl->uiVao, impl->worldVao, impl->skyVao};
    glDeleteVertexArrays(5, arrays);
    for (Impl::ViewTarget& v : impl->viewTargets) {
        glDeleteFramebuffers(1, &v.framebuffer);
        glDeleteTextures(1, &v.color);
        glDeleteRenderbuffers(1, &v.depth);
    }
    glDeleteTextures(1, &impl->whiteTexture);
    glDeleteTextures(1, &impl->colorTexture);
    glDeleteRenderbuffers(1, &impl->depthBuffer);
    glDeleteFramebuffers(1, &impl->framebuffer);
}

// Returns the static text that Create compiles into the mesh program, so the pointer stays valid
// for the whole run. A program built on it needs the same attribute layout and a u_viewProjection.
const char* GlRenderer::MeshVertexSource() {
    return MESH_VS;
}

// Returns a ready renderer, or null with error set. On an early return r goes out of scope and its
// destructor frees what was made so far.
std::unique_ptr<GlRenderer> GlRenderer::Create(int width, int height, std::string& error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    r->impl = std::make_unique<Impl>();
    Impl& g = *r->impl;
    // The renderer lives on the heap behind r, so this address stays valid when the unique_ptr is
    // handed to the caller.
    g.stats = &r->stats;
    // Throws away errors left by earlier GL calls, so that the check at the end reports just what
    // went wrong in here.
    while (glGetError() != GL_NO_ERROR) {
    }
    auto build = [&](GlProgram& out, const char* name, const char* vs, const char* fs) {
        auto p = GlProgram::Build(name, vs, fs, error);
        if (!p) return false;
        out = std::move(*p);
        return true;
    };
    // Stops at the first program that fails, so error keeps the line about that one.
    if (!build(g.mesh, "mesh", MESH_VS, MESH_FS) || !build(g.band, "band", BAND_VS, BAND_FS) ||
        !build(g.billboard, "billboard", BILLBOARD_VS, BILLBOARD_FS) || !build(g.ui, "ui", UI_VS, UI_FS) ||
        !build(g.worldQuad, "world text", WORLD_QUAD_VS, WORLD_QUAD_FS) ||
        !build(g.sky, "sky", SKY_VS, SKY_FS))
        return nullptr;

    glGenBuffers(1, &g.instanceBuffer);
    constexpr MeshKind kinds[] = {MeshKind::Box,     MeshKind::Sphere, MeshKind::Cylinder,
                                  MeshKind::Capsule, MeshKind::Plane,  MeshKind::Cone};
    // The enum's value is the slot in meshes, and DrawScene finds the mesh by the same cast. Slot
    // 6 is filled with the shadow disc afterwards, so the kinds have to stay within 0 to 5.
    for (MeshKind k : kinds) g.meshes[static_cast<size_t>(k)] = g.Upload(BuildMeshGeometry(k));
    g.meshes[6] = g.Upload(BuildDiscGeometry());

    glGenVertexArrays(1, &g.bandVao);
    glBindVertexArray(g.bandVao);
    glGenBuffers(1, &g.bandBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, g.bandBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(offsetof(ColorVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(offsetof(ColorVertex, color)));

    glGenVertexArrays(1, &g.billboardVao);
    glBindVertexArray(g.billboardVao);
    glGenBuffers(1, &g.cornerBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, g.cornerBuffer);
    // Two triangles forming a unit square round the origin. Every billboard shares these six
    // corners; attribute 0 has no divisor and so advances per vertex.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &g.billboardBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, g.billboardBuffer);
    glEnableVertexAttribArray(1);
    // Each billboard is eight floats: centre x, y, z and size, then r, g, b, a. DrawScene packs
    // billboardData in this order.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    // A divisor of 1 holds the centre, size and colour fixed over the six corners of one
    // billboard.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);

    // The sky's triangle comes from the vertex index alone, but ES wants a vertex array bound.
    glGenVertexArrays(1, &g.skyVao);

    glGenVertexArrays(1, &g.uiVao);
    glBindVertexArray(g.uiVao);
    glGenBuffers(1, &g.uiBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));

    glGenVertexArrays(1, &g.worldVao);
    glBindVertexArray(g.worldVao);
    glGenBuffers(1, &g.worldBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, g.worldBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldQuadVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(WorldQuadVertex),
                          reinterpret_cast<void*>(offsetof(WorldQuadVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(WorldQuadVertex),
                          reinterpret_cast<void*>(offsetof(WorldQuadVertex, color)));
    glBindVertexArray(0);

    // Stands in wherever a quad has texture 0: sampling white leaves the quad's own colour, so
    // plain and textured quads share one shader.
    const uint8_t white[4] = {255, 255, 255, 255};
    g.whiteTexture = r->CreateTexture(1, 1, white);

    if (!r->SetResolution(width, height, error)) return nullptr;
    // GL errors pile up silently, so one check here covers the buffers, vertex arrays, white
    // texture and render target made above.
    if (std::string e = r->TakeError("setting up the renderer"); !e.empty()) {
        error = e;
        return nullptr;
    }
    return r;
}

bool GlRenderer::SetResolution(int w, int h, std::string& error) {
    // A size below 1 is raised to 1, so a minimised window still has a valid target.
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    if (w == width && h == height && impl->framebuffer != 0) return true;
    Impl& g = *impl;
    const GLenum status = MakeColorDepthTarget(g.framebuffer, g.colorTexture, g.depthBuffer, w, h);
    // MakeColorDepthTarget leaves the new framebuffer bound; going back to 0 keeps later calls
    // from drawing into it by accident.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the render target of %dx%d cannot be made (framebuffer status 0x%x)", w, h, status);
        error = text;
        return false;
    }
    width = w;
    height = h;
    return true;
}

// The scene seen by list's camera into the bound target: opaque batches, shadows, bands, world
// quads, transparent batches, particles, then (overlay) the world-space hook.
void GlRenderer::DrawScene(const DrawList& list, const RenderSettings& s,
                           std::span<const UiWorldQuad> worldQuads, bool overlay) {
    // Without a camera there is no view matrix to draw with, so the overlay hook is not called
    // either.
    if (!list.hasCamera) return;
    Impl& g = *impl;
    // lightDirection is the way the light travels, while the shader's dot product wants the vector
    // from the surface towards the light.
    const Vec3 toLight = (s.lightDirection * -1).Normalized();
    // When the end is not beyond the start the scale is 0, the shader's fog factor becomes 0 and
    // the fog is off, with no division by zero.
    const float fogScale = s.fogEnd > s.fogStart ? 1 / (s.fogEnd - s.fogStart) : 0;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Our triangles wind so their cross product points out, and the view looks along +z
    // with x right and y up: seen from outside they turn clockwise on the screen.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    // The view and the fog, alike for every program that draws into the world; the program in use.
    auto useInWorld = [&](const GlProgram& program) {
        glUseProgram(program.Id());
        glUniformMatrix4fv(program.Uniform("u_viewProjection"), 1, GL_FALSE, list.viewProjection.m);
        glUniform3f(program.Uniform("u_fogColor"), s.fogColor.r, s.fogColor.g, s.fogColor.b);
        glUniform2f(program.Uniform("u_fog"), s.fogStart, fogScale);
        glUniform3f(program.Uniform("u_eye"), list.cameraPosition.x, list.cameraPosition.y,
                    list.cameraPosition.z);
    };
    // Uniform values belong to their program, so what is set here still holds when the translucent
    // batches return to the mesh program below.
    useInWorld(g.mesh);
    glUniform3f(g.mesh.Uniform("u_toLight"), toLight.x, toLight.y, toLight.z);
    glUniform3f(g.mesh.Uniform("u_lightColor"), s.lightColor.r, s.lightColor.g, s.lightColor.b);
    glUniform3f(g.mesh.Uniform("u_ambient"), s.ambientColor.r, s.ambientColor.g, s.ambientColor.b);
    const GLint mode = g.mesh.Uniform("u_mode");
    const GLint gloss = g.mesh.Uniform("u_gloss");
    glUniform1i(mode, 0);

    // The instances go up in one piece, opaque and translucent together, and each batch then picks
    // its range by first and count.
    g.Upload(g.instanceBuffer, list.instances.data(), list.instances.size() * sizeof(MeshInstance));
    // Batches are ordered with the opaque ones first; opaqueBatches is where the translucent ones
    // begin. The opaque ones write depth with blending off, so the later passes can be hidden
    // behind them.
    for (size_t i = 0; i < list.opaqueBatches; ++i) {
        const MeshBatch& b = list.batches[i];
        glUniform1f(gloss, b.material != nullptr ? b.material->gloss : 0.0f);
        g.DrawInstances(g.meshes[static_cast<size_t>(b.kind)], list.instances, b.first, b.count);
        stats.meshInstances += static_cast<int>(b.count);
    }

    glEnable(GL_BLEND);
    // Alpha has its own factors so that it adds up as coverage: alpha 0.5 over an empty pixel
    // leaves 0.5, where the colour factors would leave 0.25. In a camera view cleared to nothing
    // this yields premultiplied colour, which is what the interface pass blends.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // From here on surfaces are tested against depth but do not write it, so one translucent thing
    // does not cut out another drawn after it.
    glDepthMask(GL_FALSE);

    // The instance buffer holds the meshes' instances; shadows get a pass of their own data.
    if (!list.shadows.empty()) {
        // The mesh program is still in use from the opaque pass, which this uniform call depends
        // on.
        glUniform1i(mode, 1);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pulls the discs slightly towards the viewer in depth, so they do not flicker against a
        // surface they lie on.
        glPolygonOffset(-1, -1);
        g.Upload(g.instanceBuffer, list.shadows.data(), list.shadows.size() * sizeof(MeshInstance));
        g.DrawInstances(g.meshes[6], list.shadows, 0, static_cast<uint32_t>(list.shadows.size()));
        glDisable(GL_POLYGON_OFFSET_FILL);
        // The translucent batches use the same program and would otherwise be drawn as fading
        // discs.
        glUniform1i(mode, 0);
        // The shadows overwrote the shared buffer, and the translucent batches further down still
        // need their instances.
        g.Upload(g.instanceBuffer, list.instances.data(), list.instances.size() * sizeof(MeshInstance));
    }

    if (!list.bands.empty()) {
        // Bands are seen from both sides, so culling is off while they are drawn and comes back on
        // afterwards.
        glDisable(GL_CULL_FACE);
        useInWorld(g.band);
        glBindVertexArray(g.bandVao);
        g.Upload(g.bandBuffer, list.bands.data(), list.bands.size() * sizeof(ColorVertex));
        // The list is plain triangles, three vertices each, drawn in the order given.
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(list.bands.size()));
        g.CountDraw();
        glEnable(GL_CULL_FACE);
    }

    if (!worldQuads.empty()) {
        glDisable(GL_CULL_FACE);
        // WORLD_QUAD_FS puts out premultiplied colour, so the source must not be multiplied by its
        // alpha a second time.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // The letters write depth (their empty texels are discarded), so translucent objects
        // drawn next cover a text behind them and leave one in front of them alone.
        glDepthMask(GL_TRUE);
        useInWorld(g.worldQuad);
        glUniform1i(g.worldQuad.Uniform("u_texture"), 0);
        glActiveTexture(GL_TEXTURE0);
        g.worldVertices.clear();
        for (const UiWorldQuad& q : worldQuads) {
            // Corners 0 and 1 take the largest v and corners 2 and 3 the smallest, so the image's
            // first row lies along the edge from corner 3 to corner 2. The quad is split into a,
            // b, c and a, c, d.
            const WorldQuadVertex a{q.corners[0], q.uvMin.x, q.uvMax.y, q.color},
                b{q.corners[1], q.uvMax.x, q.uvMax.y, q.color},
                c{q.corners[2], q.uvMax.x, q.uvMin.y, q.color},
                d{q.corners[3], q.uvMin.x, q.uvMin.y, q.color};
            g.worldVertices.insert(g.worldVertices.end(), {a, b, c, a, c, d});
        }
        glBindVertexArray(g.worldVao);
        g.Upload(g.worldBuffer, g.worldVertices.data(), g.worldVertices.size() * sizeof(WorldQuadVertex));
        size_t start = 0;
        const auto& quads = worldQuads;
        // Draws each run of neighbouring quads on one texture with a single call. The loop goes
        // one step past the end to flush the last run: with textures 5, 5, 7 it draws 12 vertices
        // from 0 at i = 2, then 6 vertices from 12 at i = 3.
        for (size_t i = 1; i <= quads.size(); ++i) {
            if (i < quads.size() && quads[i].texture == quads[start].texture) continue;
            glBindTexture(GL_TEXTURE_2D, quads[start].texture != 0 ? quads[start].texture : g.whiteTexture);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start * 6), static_cast<GLsizei>((i - start) * 6));
            g.CountDraw();
            start = i;
        }
        // Puts back the straight-alpha blend, the depth mask and the culling that the passes below
        // expect.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glEnable(GL_CULL_FACE);
    }

    if (list.batches.size() > list.opaqueBatches) {
        // Just the program is switched; its matrices, light and fog are still those set at the
        // top. The batches blend in list order, so that order decides how overlapping ones look.
        glUseProgram(g.mesh.Id());
        for (size_t i = list.opaqueBatches; i < list.batches.size(); ++i) {
            const MeshBatch& b = list.batches[i];
            glUniform1f(gloss, b.material != nullptr ? b.material->gloss : 0.0f);
            g.DrawInstances(g.meshes[static_cast<size_t>(b.kind)], list.instances, b.first, b.count);
            stats.meshInstances += static_cast<int>(b.count);
        }
    }

    if (!list.billboards.empty()) {
        glDisable(GL_CULL_FACE);
        glUseProgram(g.billboard.Id());
        // The billboard shader has no fog, so it gets the view matrix alone and not the full set
        // from useInWorld.
        glUniformMatrix4fv(g.billboard.Uniform("u_viewProjection"), 1, GL_FALSE, list.viewProjection.m);
        glUniform3f(g.billboard.Uniform("u_right"), list.cameraRight.x, list.cameraRight.y,
                    list.cameraRight.z);
        glUniform3f(g.billboard.Uniform("u_up"), list.cameraUp.x, list.cameraUp.y, list.cameraUp.z);
        g.billboardData.clear();
        for (const Billboard& b : list.billboards)
            g.billboardData.insert(g.billboardData.end(), {b.center.x, b.center.y, b.center.z, b.size,
                                                           b.color.r, b.color.g, b.color.b, b.color.a});
        glBindVertexArray(g.billboardVao);
        g.Upload(g.billboardBuffer, g.billboardData.data(), g.billboardData.size() * sizeof(float));
        // Six corners per instance and one instance per billboard, so all particles cost one draw
        // call.
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(list.billboards.size()));
        g.CountDraw();
    }

    // The hook is optional and runs while blending is on and depth writes are off; a hook that
    // changes GL state should not count on the depth mask, which is set right after it.
    if (overlay && worldOverlay) worldOverlay(list);
    // glClear obeys the depth mask, so leaving it off would keep a later clear from resetting the
    // depth buffer.
    glDepthMask(GL_TRUE);
}

void GlRenderer::Draw(const DrawList& list, const RenderSettings& s, const UiDrawList& uiList,
                      std::span<const DrawList> views) {
    Impl& g = *impl;
    // The counters cover one call of Draw, with the camera views included. The object is assigned
    // in place, so Impl's pointer to it stays good.
    stats = {};
    // The interface's camera views first, each into its own picture with a clear background, so
    // the interface pass shows them in their places in its order.
    for (size_t i = 1; i < uiList.views.size(); ++i) {
        const UiCameraView& v = uiList.views[i];
        if (i >= views.size() || !views[i].hasCamera || v.width < 1 || v.height < 1) continue;
        if (!g.PrepareView(i, v.width, v.height)) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, g.viewTargets[i].framebuffer);
        glViewport(0, 0, v.width, v.height);
        // The scissor limits glClear as well as drawing, so a leftover clip would leave part of
        // the old picture standing.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const int before = stats.drawCalls;
        // A view gets neither the world quads nor the overlay hook; those belong to the main
        // scene.
        DrawScene(views[i], s, {}, false);
        ++stats.views;
        // The difference picks out this view's share; the same calls stay counted in drawCalls.
        stats.viewDrawCalls += stats.drawCalls - before;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, g.framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(s.skyColor.r, s.skyColor.g, s.skyColor.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Rgba& top = s.skyTopColor;
    // With equal colours the clear has already painted the sky, and the gradient's draw call is
    // saved.
    if (top.r != s.skyColor.r || top.g != s.skyColor.g || top.b != s.skyColor.b) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glUseProgram(g.sky.Id());
        glUniform3f(g.sky.Uniform("u_horizon"), s.skyColor.r, s.skyColor.g, s.skyColor.b);
        glUniform3f(g.sky.Uniform("u_top"), top.r, top.g, top.b);
        glUniform2f(g.sky.Uniform("u_blend"), s.skyBlendFrom, s.skyBlendTo);
        glBindVertexArray(g.skyVao);
        // Vertices 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), one triangle that covers the
        // whole target without a diagonal seam.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        g.CountDraw();
        // The scene's opaque pass does not set the mask itself and needs depth writes on.
        glDepthMask(GL_TRUE);
    }

    DrawScene(list, s, uiList.worldQuads, true);

    if (!uiList.quads.empty()) {
        // The interface lies flat over the scene, so the order of its quads alone decides what
        // covers what.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Interface textures and the camera views' pictures both hold premultiplied colour, so one
        // blend serves both.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(g.ui.Id());
        glUniform2f(g.ui.Uniform("u_size"), static_cast<float>(width), static_cast<float>(height));
        glUniform1i(g.ui.Uniform("u_texture"), 0);
        glActiveTexture(GL_TEXTURE0);
        g.uiVertices.clear();
        for (const UiQuad& q : uiList.quads) {
            // The lower edge, min.y, takes the largest v and the upper edge the smallest. Images
            // are uploaded top row first, so they stand upright in a space where y grows upwards.
            const UiVertex a{q.min.x, q.min.y, q.uvMin.x, q.uvMax.y, q.color},
                b{q.max.x, q.min.y, q.uvMax.x, q.uvMax.y, q.color},
                c{q.max.x, q.max.y, q.uvMax.x, q.uvMin.y, q.color},
                d{q.min.x, q.max.y, q.uvMin.x, q.uvMin.y, q.color};
            g.uiVertices.insert(g.uiVertices.end(), {a, b, c, a, c, d});
        }
        glBindVertexArray(g.uiVao);
        g.Upload(g.uiBuffer, g.uiVertices.data(), g.uiVertices.size() * sizeof(UiVertex));
        // One draw per run of quads on one texture (or view) and one clip, in the order given.
        const auto& quads = uiList.quads;
        size_t start = 0;
        // As with the world quads, i runs one past the end to flush the last run. Quads are not
        // sorted by texture to save draws, since that would change what covers what.
        for (size_t i = 1; i <= quads.size(); ++i) {
            if (i < quads.size() && quads[i].texture == quads[start].texture &&
                quads[i].clip == quads[start].clip && quads[i].view == quads[start].view)
                continue;
            const uint32_t view = quads[start].view;
            uint32_t tex = quads[start].texture;
            if (view != 0) {
                // A view that was not drawn (no camera list, a target GL refused) shows nothing.
                const bool drawn = view < uiList.views.size() && view < views.size() &&
                                   views[view].hasCamera && view < g.viewTargets.size() &&
                                   g.viewTargets[view].complete;
                if (!drawn) {
                    // The run is skipped but start still has to move on, or its quads would be
                    // drawn along with the next run.
                    start = i;
                    continue;
                }
                tex = g.viewTargets[view].color;
            }
            const uint32_t clip = quads[start].clip;
            // Clip 0 means no clipping, and an index beyond the list is treated the same way.
            if (clip == 0 || clip >= uiList.clips.size()) {
                glDisable(GL_SCISSOR_TEST);
            } else {
                const UiClipRect& c = uiList.clips[clip];
                glEnable(GL_SCISSOR_TEST);
                // glScissor rejects negative sizes; raised to 0 they hide the run entirely, as an
                // empty clip should. The rectangle is in target pixels counted from the bottom
                // left, like the quads.
                glScissor(c.x, c.y, std::max(c.width, 0), std::max(c.height, 0));
            }
            glBindTexture(GL_TEXTURE_2D, tex != 0 ? tex : g.whiteTexture);
            // Six vertices per quad turn quad positions into vertex positions: quads 2 to 4 start
            // at vertex 12 and take 18.
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start * 6), static_cast<GLsizei>((i - start) * 6));
            g.CountDraw();
            ++stats.uiDrawCalls;
            start = i;
        }
        glDisable(GL_SCISSOR_TEST);
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

void GlRenderer::Present(int x, int y, int w, int h, int drawableW, int drawableH) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableW, drawableH);
    glDisable(GL_SCISSOR_TEST);
    // The whole window is cleared first, so whatever the picture's rectangle does not cover is
    // black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl->framebuffer);
    // Scales the offscreen picture into the rectangle at x, y, with y counted from the bottom of
    // the window. The rectangle's proportions are the caller's choice; nothing here keeps the
    // aspect.
    glBlitFramebuffer(0, 0, width, height, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

std::vector<uint8_t> GlRenderer::ReadPixels() const {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, impl->framebuffer);
    // Rows are written without padding, as the size of the vector and the row swap below assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL reads bottom row first; images are kept top row first.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and rows 1 and 3 change
    // places and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* b = pixels.data() + static_cast<size_t>(height - 1 - y) * row;
        std::copy(a, a + row, swap.begin());
        std::copy(b, b + row, a);
        std::copy(swap.begin(), swap.end(), b);
    }
    return pixels;
}

// Returns an empty string when GL has no error. Otherwise it names the first one and clears the
// rest, so the next call does not blame its own stage for them.
std::string GlRenderer::TakeError(const char* stage) {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) return {};
    while (glGetError() != GL_NO_ERROR) {
    }
    char text[160];
    std::snprintf(text, sizeof text, "GL error 0x%x (%s) while %s", e, ErrorName(e), stage);
    return text;
}

// Takes straight-alpha RGBA, top row first, or null for a transparent texture to be filled by
// UpdateTexture. A size below 1 gives 0, which the draw passes treat as plain white. The caller
// owns the result and the texture is left bound.
uint32_t GlRenderer::CreateTexture(int w, int h, const uint8_t* rgba) {
    if (w < 1 || h < 1) return 0;
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (rgba != nullptr) {
        const std::vector<uint8_t> pixels =
            Premultiplied(rgba, static_cast<size_t>(w) * static_cast<size_t>(h));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    } else {
        // Cleared by the GPU: no picture of the whole size is made on the CPU.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // A short-lived framebuffer lets glClear write the texture, since storage given without
        // data has undefined contents. Deleting it afterwards leaves the texture alone.
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // The window's framebuffer is bound from here on, not the one bound before the call; Draw
        // binds its own target each time.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

bool GlRenderer::UpdateTexture(uint32_t texture, int x, int y, int w, int h, const uint8_t* rgba) {
    // The white texture is shared by every untextured quad, so writing to it is refused. False
    // means nothing was changed.
    if (texture == 0 || texture == impl->whiteTexture || w < 1 || h < 1 || x < 0 || y < 0 || rgba == nullptr)
        return false;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Premultiplied like in CreateTexture, so old and new parts of one texture blend alike. The
    // input covers just the w x h patch, not the whole texture.
    const std::vector<uint8_t> pixels = Premultiplied(rgba, static_cast<size_t>(w) * static_cast<size_t>(h));
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return true;
}

void GlRenderer::DeleteTexture(uint32_t texture) {
    // Keeps the shared white texture alive until the renderer itself goes, and makes 0 from a
    // refused CreateTexture harmless to pass in.
    if (texture != 0 && texture != impl->whiteTexture) glDeleteTextures(1, &texture);
}
