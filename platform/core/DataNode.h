#pragma once
// A neutral tree of scene-file data: what the scene-file parser hands to field decoders.
// Keeps the YAML library out of every header; each node knows where it came from.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace heist {

struct DataEntry;

struct DataNode {
    enum class Kind { Null, Scalar, Sequence, Map };

    Kind kind = Kind::Null;
    std::string scalar;              ///< text of a scalar
    bool quoted = false;             ///< the scalar was written in quotes (always a string)
    std::vector<DataNode> items;     ///< sequence items
    std::vector<DataEntry> entries;  ///< map entries in file order
    int line = 0;                    ///< 1-based line in the file
    int column = 0;                  ///< 1-based column

    // Declared here and defaulted below, once DataEntry is complete.
    DataNode();
    ~DataNode();
    DataNode(const DataNode&);
    DataNode(DataNode&&) noexcept;
    DataNode& operator=(const DataNode&);
    DataNode& operator=(DataNode&&) noexcept;

    bool isNull() const { return kind == Kind::Null; }
    bool isScalar() const { return kind == Kind::Scalar; }
    bool isSequence() const { return kind == Kind::Sequence; }
    bool isMap() const { return kind == Kind::Map; }

    /// Entry of a map by key, or null.
    const DataNode* get(std::string_view key) const;

    static DataNode makeScalar(std::string text, int line = 0) {
        DataNode n;
        n.kind = Kind::Scalar;
        n.scalar = std::move(text);
        n.line = line;
        return n;
    }
};

/// One key of a map node. A named struct rather than a std::pair, so the recursive node type
/// stays complete where the standard library needs it (clang insists).
struct DataEntry {
    std::string first;
    DataNode second;
};

inline DataNode::DataNode() = default;
inline DataNode::~DataNode() = default;
inline DataNode::DataNode(const DataNode&) = default;
inline DataNode::DataNode(DataNode&&) noexcept = default;
inline DataNode& DataNode::operator=(const DataNode&) = default;
inline DataNode& DataNode::operator=(DataNode&&) noexcept = default;

inline const DataNode* DataNode::get(std::string_view key) const {
    for (const auto& [k, v] : entries)
        if (k == key) return &v;
    return nullptr;
}

}  // namespace heist
