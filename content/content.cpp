#include "content/content.h"

#include "platform/engine/engine.h"

void RegisterContent(Engine& engine) {
    (void)engine;
}
