#pragma once
// Reads a YAML file into a DataNode tree. The only place that includes the YAML library.
#include <string>

#include "platform/core/DataNode.h"

namespace heist {

struct YamlResult {
    DataNode root;
    bool ok = false;
    std::string error;  ///< "file:line:column: what" when !ok
};

YamlResult readYamlFile(const std::string& path);
YamlResult readYamlText(const std::string& text, const std::string& nameForMessages);

}  // namespace heist
