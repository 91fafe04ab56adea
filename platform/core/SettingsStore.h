#pragma once
// The persistent per-installation key-value store of ints, floats and strings.
//
// Contract:
// - A missing key, or a key stored with another type, reads as the caller's default.
// - Every write is durable when the call returns; a torn write never corrupts the store.
// - Keys are case-sensitive and any string (blanks included).
// The engine's default is a MemorySettingsStore; the game installs the SQLite one.
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace heist {

class SettingsStore {
public:
    using Stored = std::variant<int, float, std::string>;
    struct Entry {
        std::string key;
        Stored value;
    };

    virtual ~SettingsStore() = default;

    virtual int getInt(std::string_view key, int def = 0) = 0;
    virtual float getFloat(std::string_view key, float def = 0.f) = 0;
    virtual std::string getString(std::string_view key, std::string_view def = {}) = 0;
    virtual void setInt(std::string_view key, int value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual bool hasKey(std::string_view key) = 0;
    /// Every stored entry, sorted by key.
    virtual std::vector<Entry> list() = 0;
};

/// Volatile store for tests and tools; same read rules as the durable one.
class MemorySettingsStore final : public SettingsStore {
public:
    int getInt(std::string_view key, int def = 0) override;
    float getFloat(std::string_view key, float def = 0.f) override;
    std::string getString(std::string_view key, std::string_view def = {}) override;
    void setInt(std::string_view key, int value) override { data_[std::string(key)] = value; }
    void setFloat(std::string_view key, float value) override { data_[std::string(key)] = value; }
    void setString(std::string_view key, std::string_view value) override {
        data_[std::string(key)] = std::string(value);
    }
    bool hasKey(std::string_view key) override { return data_.find(key) != data_.end(); }
    std::vector<Entry> list() override;

private:
    std::map<std::string, Stored, std::less<>> data_;
};

}  // namespace heist
