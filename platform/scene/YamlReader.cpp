#include "platform/scene/YamlReader.h"

#include <yaml-cpp/yaml.h>

#include <fstream>
#include <sstream>

namespace heist {

namespace {
DataNode convert(const YAML::Node& n) {
    DataNode out;
    const YAML::Mark m = n.Mark();
    out.line = m.line + 1;
    out.column = m.column + 1;
    switch (n.Type()) {
        case YAML::NodeType::Null:
        case YAML::NodeType::Undefined:
            out.kind = DataNode::Kind::Null;
            break;
        case YAML::NodeType::Scalar:
            out.kind = DataNode::Kind::Scalar;
            out.scalar = n.Scalar();
            out.quoted = n.Tag() == "!";
            break;
        case YAML::NodeType::Sequence:
            out.kind = DataNode::Kind::Sequence;
            out.items.reserve(n.size());
            for (const auto& item : n) out.items.push_back(convert(item));
            break;
        case YAML::NodeType::Map:
            out.kind = DataNode::Kind::Map;
            out.entries.reserve(n.size());
            for (const auto& kv : n) {
                DataNode v = convert(kv.second);
                if (v.isNull()) {  // a null value has no mark of its own: use the key's
                    v.line = kv.first.Mark().line + 1;
                    v.column = kv.first.Mark().column + 1;
                }
                out.entries.push_back({kv.first.Scalar(), std::move(v)});
            }
            break;
    }
    return out;
}
}  // namespace

YamlResult readYamlText(const std::string& text, const std::string& name) {
    YamlResult r;
    try {
        YAML::Node doc = YAML::Load(text);
        r.root = convert(doc);
        r.ok = true;
    } catch (const YAML::Exception& e) {
        std::ostringstream os;
        os << name << ":" << e.mark.line + 1 << ":" << e.mark.column + 1 << ": " << e.msg;
        r.error = os.str();
    }
    return r;
}

YamlResult readYamlFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        YamlResult r;
        r.error = path + ": cannot open the file";
        return r;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return readYamlText(ss.str(), path);
}

}  // namespace heist
