/*
 * Looks up states, clips and parameters of an animation file by name with linear scans, and names
 * parameter types for messages. A miss gives -1 from the index lookups and null from the clip
 * lookup; if a name occurs twice, the first entry wins.
 */
#include "platform/anim/AnimFile.h"

namespace heist {

int AnimLayer::stateIndex(std::string_view n) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

const AnimClip* AnimFile::clip(std::string_view n) const {
    for (const AnimClip* c : clips)
        if (c->name == n) return c;
    return nullptr;
}

int AnimFile::parameterIndex(std::string_view n) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

std::string_view animParamTypeName(AnimParamType t) {
    switch (t) {
        case AnimParamType::Int:
            return "int";
        case AnimParamType::Float:
            return "float";
        case AnimParamType::Bool:
            return "bool";
        case AnimParamType::Trigger:
            return "trigger";
    }
    return "?";
}

}  // namespace heist
