#pragma once
// Reads a YAML file into a DataNode tree. The only place that includes the YAML library.
//
// Scene files come from players and modders, so the reader bounds what a small file can cost:
// aliases (`*name`) copy their anchor's tree, and the copies a file may make in all are
// limited; a key given twice in one map is a fault naming both lines (only the first counts).
#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/DataNode.h"

namespace heist {

struct YamlLimits {
    /// Nodes that aliases may copy in one file, counted over every alias (each copy counts
    /// its whole tree). Far above what hand-written sharing needs; a chain of aliases of
    /// aliases grows tenfold a line and meets it within a few lines.
    std::size_t maxAliasNodes = 10'000;
};

struct YamlResult {
    DataNode root;
    /// The file was read (faults may still be listed). False on a syntax error, an unreadable
    /// file or too much alias expansion; then `error` says why and `root` is empty.
    bool ok = false;
    std::string error;  ///< "file:line:column: what" when !ok
    /// Faults of a readable file ("file:line: what"): keys given twice.
    std::vector<std::string> faults;
};

/// `nameForMessages` is the file name faults carry (a path relative to the content
/// directory, say); empty: `path` itself.
YamlResult readYamlFile(const std::string& path, const std::string& nameForMessages = {},
                        const YamlLimits& limits = {});
YamlResult readYamlText(const std::string& text, const std::string& nameForMessages,
                        const YamlLimits& limits = {});

}  // namespace heist
