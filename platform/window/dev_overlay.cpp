/*
 * Shows developer figures and controls over the game through an ImGui context and a small GL
 * renderer of its own. Create builds the GL objects and the font texture; after that, events go
 * through HandleEvent, figures through NoteFrame, and Draw builds the ImGui frame and turns its
 * command lists into indexed draws. HandleEvent decides who owns the pointer from the capture flag
 * ImGui computed in the last frame drawn, so input and drawing depend on each other. ImGui keeps
 * its current context in a global, so methods that touch ImGui's state select this overlay's
 * context first.
 */
#include "platform/window/dev_overlay.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/render/gl/gl_program.h"
#include "platform/time/time.h"

namespace {

// ImGui gives positions in pixels from the top left, while clip space runs from -1 to 1 with y
// upwards, hence the flipped y. On an 800 pixel wide target, x = 200 becomes 200 / 800 * 2 - 1 =
// -0.5, and y = 0 lands on the top edge at 1.
const char* const OVERLAY_VS = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_size;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position.x / u_size.x * 2.0 - 1.0, 1.0 - a_position.y / u_size.y * 2.0, 0.0, 1.0);
}
)";

const char* const OVERLAY_FS = R"(#version 300 es
precision mediump float;
uniform sampler2D u_texture;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    o_color = v_color * texture(u_texture, v_uv);
}
)";

}  // namespace

// Owns the ImGui context and the GL objects. Names start at 0, which the glDelete calls ignore, so
// an Impl dropped halfway through Create is still destroyed properly. The GL context has to be
// current when this is destroyed.
struct DevOverlay::Impl {
    ImGuiContext* context = nullptr;
    GlProgram program;
    GLuint vao = 0, vertices = 0, indices = 0, font = 0;

    ~Impl() {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vertices);
        glDeleteBuffers(1, &indices);
        glDeleteTextures(1, &font);
        if (context) ImGui::DestroyContext(context);
    }
};

std::unique_ptr<DevOverlay> DevOverlay::Create(DevOverlayHooks hooks, std::string& error) {
    std::unique_ptr<DevOverlay> o(new DevOverlay());
    o->hooks = std::move(hooks);
    // The histories are full size from the start: NoteFrame writes by index and the graphs read
    // kHistory values, so an empty vector would be overrun.
    o->frameMs.assign(kHistory, 0);
    o->physicsMs.assign(kHistory, 0);
    o->impl = std::make_unique<Impl>();
    Impl& g = *o->impl;
    // The program comes first because it is the step that can fail; the early return then leaves
    // no ImGui context behind.
    auto program = GlProgram::Build("developer overlay", OVERLAY_VS, OVERLAY_FS, error);
    if (!program) return nullptr;
    g.program = std::move(*program);

    g.context = ImGui::CreateContext();
    ImGui::SetCurrentContext(g.context);
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the overlay is written to the working folder.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.92f;

    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    glGenTextures(1, &g.font);
    glBindTexture(GL_TEXTURE_2D, g.font);
    // The texture has one level only. GL's default minifying filter expects mipmaps, and without
    // this line the texture would be incomplete and the text would not show.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The GL name travels through ImGui as an opaque texture id; Draw casts it back when it binds
    // the texture of each command.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(g.font)));

    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vertices);
    glGenBuffers(1, &g.indices);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
    // The element buffer binding is stored in the vertex array, so it must be made while the
    // vertex array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // Colours are four bytes, normalised on the way in: 255 reaches the shader as 1.0. Locations
    // 0, 1 and 2 must match the layout in OVERLAY_VS.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    return o;
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
DevOverlay::~DevOverlay() = default;

void DevOverlay::SetVisible(bool value) {
    visible = value;
    if (!visible) {
        // A press held as it hides is let go, so it does not come back held.
        ImGui::SetCurrentContext(impl->context);
        ImGuiIO& io = ImGui::GetIO();
        for (bool& down : io.MouseDown) down = false;
    }
}

// Visibility is tested first because no frame is built while hidden, so ImGui's capture flag would
// keep the value of the last frame shown.
bool DevOverlay::WantsPointer() const {
    if (!visible) return false;
    ImGui::SetCurrentContext(impl->context);
    return ImGui::GetIO().WantCaptureMouse;
}

bool DevOverlay::HandleEvent(const SDL_Event& e, float windowToPixels) {
    ImGui::SetCurrentContext(impl->context);
    ImGuiIO& io = ImGui::GetIO();
    if (!visible) {
        // The pointer is followed while hidden, so the overlay knows where it is when shown.
        if (e.type == SDL_MOUSEMOTION)
            io.MousePos = {static_cast<float>(e.motion.x) * windowToPixels,
                           static_cast<float>(e.motion.y) * windowToPixels};
        return false;
    }
    // ImGui numbers left 0, right 1 and middle 2. Any other button shares slot 2 with the middle
    // one.
    auto button = [](uint8_t b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : 2; };
    switch (e.type) {
        case SDL_MOUSEMOTION:
            io.MousePos = {static_cast<float>(e.motion.x) * windowToPixels,
                           static_cast<float>(e.motion.y) * windowToPixels};
            return io.WantCaptureMouse;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            io.MousePos = {static_cast<float>(e.button.x) * windowToPixels,
                           static_cast<float>(e.button.y) * windowToPixels};
            // Whether the press is the overlay's is known from where the pointer was: over one
            // of its windows (as of the last frame drawn) or holding a press that began there.
            const bool ours = io.WantCaptureMouse;
            // The state is recorded even when the press belongs to the game, so ImGui can tell a
            // drag that began outside its windows and also sees the release.
            io.MouseDown[button(e.button.button)] = e.type == SDL_MOUSEBUTTONDOWN;
            return ours;
        }
        case SDL_MOUSEWHEEL:
            // Added up rather than set, since several wheel events can arrive before the next
            // frame uses them.
            io.MouseWheel += static_cast<float>(e.wheel.y);
            return io.WantCaptureMouse;
        default:
            return false;
    }
}

// Stores into a ring and runs whether or not the overlay is visible, so the graphs already have a
// past when it is shown. After slot 119 the index wraps to 0, which leaves next pointing at the
// oldest entry.
void DevOverlay::NoteFrame(const DevOverlayFrame& frame) {
    last = frame;
    frameMs[static_cast<size_t>(next)] = frame.frameMs;
    physicsMs[static_cast<size_t>(next)] = frame.physicsMs;
    next = (next + 1) % kHistory;
}

void DevOverlay::Build() {
    // The position applies only the first time; since no ini file is kept, the window starts here
    // in each run and can then be dragged.
    ImGui::SetNextWindowPos({8, 8}, ImGuiCond_FirstUseEver);
    ImGui::Begin("Developer", nullptr,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing);
    float peakFrame = 0, peakPhysics = 0;
    for (int i = 0; i < kHistory; ++i) {
        peakFrame = std::max(peakFrame, frameMs[static_cast<size_t>(i)]);
        peakPhysics = std::max(peakPhysics, physicsMs[static_cast<size_t>(i)]);
    }
    ImGui::Text("frame %.2f ms (peak %.1f)", last.frameMs, peakFrame);
    // Passing next as the offset draws the oldest value at the left and the newest at the right.
    // The top of the scale is at least 20 ms, so a 5 ms peak stays low in the graph while a 35 ms
    // peak stretches it to 35.
    ImGui::PlotLines("##frame", frameMs.data(), kHistory, next, nullptr, 0, std::max(20.0f, peakFrame),
                     {220, 40});
    ImGui::Text("physics %.2f ms, %d steps", last.physicsMs, last.physicsSteps);
    ImGui::PlotLines("##physics", physicsMs.data(), kHistory, next, nullptr, 0, std::max(2.0f, peakPhysics),
                     {220, 40});
    if (hooks.balloonCount) ImGui::Text("balloons %d", hooks.balloonCount());
    ImGui::Text("draw calls %d", last.drawCalls);

    ImGui::Separator();
    const float scale = Time::TimeScale();
    ImGui::Text("time scale %.2f", scale);
    // The buttons compare exactly, so a scale set elsewhere, such as 2, leaves all three unlit.
    if (ImGui::RadioButton("x1", scale == 1)) Time::SetTimeScale(1);
    ImGui::SameLine();
    if (ImGui::RadioButton("x5", scale == kFastTimeScale)) Time::SetTimeScale(kFastTimeScale);
    ImGui::SameLine();
    if (ImGui::RadioButton("slow motion", scale == kSlowTimeScale)) Time::SetTimeScale(kSlowTimeScale);

    if (hooks.levelNames && hooks.loadLevel) {
        ImGui::Separator();
        const std::vector<std::string> names = hooks.levelNames();
        if (!names.empty()) {
            // The list is fetched anew each frame and may have shrunk: a pick of 7 with 5 names
            // becomes 4. The empty check above matters, as clamp needs its upper bound to be no
            // less than 0.
            pickedLevel = std::clamp(pickedLevel, 0, static_cast<int>(names.size()) - 1);
            const int playing = hooks.currentLevel ? hooks.currentLevel() : -1;
            if (playing >= 0 && playing < static_cast<int>(names.size()))
                ImGui::Text("playing %s", names[static_cast<size_t>(playing)].c_str());
            ImGui::SetNextItemWidth(150);
            if (ImGui::BeginCombo("##level", names[static_cast<size_t>(pickedLevel)].c_str())) {
                for (int i = 0; i < static_cast<int>(names.size()); ++i)
                    if (ImGui::Selectable(names[static_cast<size_t>(i)].c_str(), i == pickedLevel))
                        pickedLevel = i;
                ImGui::EndCombo();
            }
            ImGui::SameLine();
            if (ImGui::Button("load")) hooks.loadLevel(pickedLevel);
        }
    }
    if (!hooks.tools.empty()) {
        ImGui::Separator();
        // A tool without a run function still gets its button, which then does nothing.
        for (const DevOverlayHooks::Tool& tool : hooks.tools)
            if (ImGui::Button(tool.label.c_str()) && tool.run) tool.run();
    }
    ImGui::End();
}

void DevOverlay::Draw(int drawableW, int drawableH, float realDeltaSeconds) {
    lastDrawCalls = 0;
    if (!visible || drawableW < 1 || drawableH < 1) return;
    ImGui::SetCurrentContext(impl->context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {static_cast<float>(drawableW), static_cast<float>(drawableH)};
    // ImGui needs a positive time step, so a zero delta, as before the first engine frame, is
    // replaced by 1/60 s.
    io.DeltaTime = realDeltaSeconds > 0 ? realDeltaSeconds : 1.0f / 60;
    // Readable on a dense screen: the built-in font scaled with the display.
    io.FontGlobalScale = std::max(1.0f, static_cast<float>(drawableH) / 900.0f);
    ImGui::NewFrame();
    Build();
    ImGui::Render();
    const ImDrawData* data = ImGui::GetDrawData();

    Impl& g = *impl;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableW, drawableH);
    glEnable(GL_BLEND);
    // Colour blends by source alpha, while alpha uses a factor of one for the source, so an opaque
    // target keeps an alpha of 1 under translucent windows.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(g.program.Id());
    glUniform2f(g.program.Uniform("u_size"), io.DisplaySize.x, io.DisplaySize.y);
    glUniform1i(g.program.Uniform("u_texture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(g.vao);
    // Follows the index size ImGui was built with, so the draw call and the uploaded buffer agree.
    constexpr GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size) * sizeof(ImDrawVert),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list->IdxBuffer.Size) * sizeof(ImDrawIdx), list->IdxBuffer.Data,
                     GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) continue;
            const ImVec4 c = cmd.ClipRect;
            if (c.z <= c.x || c.w <= c.y) continue;
            // Clip rectangles count y from the top and GL's scissor from the bottom. With a height
            // of 1000, a clip from y = 100 to 300 starts at 1000 - 300 = 700 and is 200 high.
            glScissor(static_cast<GLint>(c.x), static_cast<GLint>(static_cast<float>(drawableH) - c.w),
                      static_cast<GLsizei>(c.z - c.x), static_cast<GLsizei>(c.w - c.y));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
            glDrawElements(
                GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), indexType,
                reinterpret_cast<void*>(static_cast<uintptr_t>(cmd.IdxOffset) * sizeof(ImDrawIdx)));
            ++lastDrawCalls;
        }
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}
