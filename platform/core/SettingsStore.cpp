/*
 * Reads the in-memory settings map, where each value keeps the type it was written with.
 */
#include "platform/core/SettingsStore.h"

namespace heist {

int MemorySettingsStore::getInt(std::string_view key, int def) {
    auto it = data_.find(key);
    // The stored type must match exactly: after setFloat("volume", 1.0f), getInt("volume", 5)
    // returns 5, not 1.
    if (it == data_.end() || !std::holds_alternative<int>(it->second)) return def;
    return std::get<int>(it->second);
}

float MemorySettingsStore::getFloat(std::string_view key, float def) {
    auto it = data_.find(key);
    if (it == data_.end() || !std::holds_alternative<float>(it->second)) return def;
    return std::get<float>(it->second);
}

std::string MemorySettingsStore::getString(std::string_view key, std::string_view def) {
    auto it = data_.find(key);
    if (it == data_.end() || !std::holds_alternative<std::string>(it->second))
        return std::string(def);
    return std::get<std::string>(it->second);
}

std::vector<SettingsStore::Entry> MemorySettingsStore::list() {
    std::vector<Entry> out;
    // The map iterates in key order, which gives the sorted result without a separate sort.
    for (const auto& [k, v] : data_) out.push_back({k, v});
    return out;
}

}  // namespace heist
