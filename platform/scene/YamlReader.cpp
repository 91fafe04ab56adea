/*
 * Runs the first document of a YAML text through the library's event parser and assembles a
 * DataNode tree on a stack of open containers. Start events push a frame and end events pop it;
 * finished scalars, alias copies and closed containers go through finish(), which attaches them to
 * the top frame or makes them the root. The first failure turns later events into no-ops, while
 * bad or repeated keys are only listed and building goes on. Both are written straight into the
 * YamlResult that readYamlText returns.
 */
#include "platform/scene/YamlReader.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <fstream>
#include <map>
#include <sstream>

namespace heist {

namespace {

std::string at(const std::string& name, int line) {
    return name + ":" + std::to_string(line) + ": ";
}

/// Builds the tree straight from the parser's events, so that aliases are copied under a
/// budget and duplicate keys are seen (a node tree of the library would hide both).
class TreeBuilder final : public YAML::EventHandler {
public:
    // Keeps references only, so the name, limits and result must outlive the builder.
    TreeBuilder(const std::string& name, const YamlLimits& limits, YamlResult& out)
        : name_(name), limits_(limits), out_(out) {}

    bool failed() const { return failed_; }
    bool done() const { return done_; }
    DataNode takeRoot() { return std::move(root_); }

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}

    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        finish(nodeAt(mark, DataNode::Kind::Null), anchor, 1);
    }
    // Anchors are registered when their node is finished, so an alias inside the very container it
    // names finds nothing and fails here instead of recursing.
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        if (failed_) return;
        auto it = anchors_.find(anchor);
        if (it == anchors_.end()) {
            fail(mark, "an alias to an anchor that is not complete yet");
            return;
        }
        const std::size_t size = it->second.size;
        // Checked before copying. The subtraction cannot wrap because aliasNodes_ never passes the
        // limit: with 9990 of 10000 used, a tree of 10 nodes still fits and one of 11 fails.
        if (size > limits_.maxAliasNodes - aliasNodes_) {
            fail(mark, "aliases would copy more than " + std::to_string(limits_.maxAliasNodes) +
                           " nodes; refusing the file");
            return;
        }
        aliasNodes_ += size;
        // The full size is handed on, so nested aliases are charged expanded: a list of ten
        // scalars counts 11, and a list of ten aliases to it 1 + 10 * 11 = 111.
        finish(DataNode(it->second.node), 0, size);
    }
    void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                  const std::string& value) override {
        if (failed_) return;
        DataNode n = nodeAt(mark, DataNode::Kind::Scalar);
        n.scalar = value;
        n.quoted = tag == "!";  // the parser's tag of a quoted scalar
        finish(std::move(n), anchor, 1);
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        open(mark, DataNode::Kind::Sequence, anchor);
    }
    void OnSequenceEnd() override { close(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override {
        open(mark, DataNode::Kind::Map, anchor);
    }
    void OnMapEnd() override { close(); }

private:
    struct Frame {
        DataNode node;
        YAML::anchor_t anchor = 0;
        std::size_t size = 1;  ///< nodes in this subtree, keys included
        bool haveKey = false;
        DataNode key;
        std::map<std::string, int> keyLines;  ///< map keys seen so far and their lines
    };
    struct Anchored {
        DataNode node;
        std::size_t size = 0;
    };

    static DataNode nodeAt(const YAML::Mark& mark, DataNode::Kind kind) {
        DataNode n;
        n.kind = kind;
        // The library's marks count from zero, messages from one.
        n.line = mark.line + 1;
        n.column = mark.column + 1;
        return n;
    }

    void fail(const YAML::Mark& mark, const std::string& what) {
        failed_ = true;
        out_.error = name_ + ":" + std::to_string(mark.line + 1) + ":" +
                     std::to_string(mark.column + 1) + ": " + what;
    }

    void open(const YAML::Mark& mark, DataNode::Kind kind, YAML::anchor_t anchor) {
        if (failed_) return;
        Frame f;
        f.node = nodeAt(mark, kind);
        f.anchor = anchor;
        stack_.push_back(std::move(f));
    }

    void close() {
        if (failed_ || stack_.empty()) return;
        // Popped before finish() runs, so that the top of the stack is then the parent.
        Frame f = std::move(stack_.back());
        stack_.pop_back();
        finish(std::move(f.node), f.anchor, f.size);
    }

    void finish(DataNode n, YAML::anchor_t anchor, std::size_t size) {
        if (failed_) return;
        // Stored before the node is moved away, and before the key checks below, so an anchor on a
        // dropped value can still be aliased.
        if (anchor != 0) anchors_[anchor] = {n, size};
        if (stack_.empty()) {
            root_ = std::move(n);
            done_ = true;
            return;
        }
        Frame& f = stack_.back();
        f.size += size;
        if (f.node.isSequence()) {
            f.node.items.push_back(std::move(n));
            return;
        }
        // Nodes in a map arrive alternately as key and value; the key waits in the frame until its
        // value is finished.
        if (!f.haveKey) {
            f.key = std::move(n);
            f.haveKey = true;
            return;
        }
        // Reset before the faults below return, or the next key would be taken for a value.
        f.haveKey = false;
        if (!f.key.isScalar() && !f.key.isNull()) {
            out_.faults.push_back(at(name_, f.key.line) + "a map key must be plain text");
            return;
        }
        if (n.isNull()) {  // an empty value has no place of its own: use its key's
            n.line = f.key.line;
            n.column = f.key.column;
        }
        auto [seen, fresh] = f.keyLines.emplace(f.key.scalar, f.key.line);
        if (!fresh) {
            out_.faults.push_back(at(name_, f.key.line) + "key '" + f.key.scalar +
                                  "' given twice in one map (lines " +
                                  std::to_string(seen->second) + " and " +
                                  std::to_string(f.key.line) + ")");
            return;
        }
        f.node.entries.push_back({std::move(f.key.scalar), std::move(n)});
    }

    const std::string& name_;
    const YamlLimits& limits_;
    YamlResult& out_;
    std::vector<Frame> stack_;
    std::map<YAML::anchor_t, Anchored> anchors_;
    std::size_t aliasNodes_ = 0;
    DataNode root_;
    bool failed_ = false;
    bool done_ = false;
};

}  // namespace

YamlResult readYamlText(const std::string& text, const std::string& name,
                        const YamlLimits& limits) {
    YamlResult r;
    std::istringstream in(text);
    TreeBuilder builder(name, limits, r);
    try {
        YAML::Parser parser(in);
        parser.HandleNextDocument(builder);  // only the first document counts
    } catch (const YAML::Exception& e) {
        std::ostringstream os;
        os << name << ":";
        if (!e.mark.is_null()) os << e.mark.line + 1 << ":" << e.mark.column + 1 << ":";
        os << " " << e.msg;
        r.error = os.str();
        // Faults are listed only for a readable file, so those gathered before the error are
        // dropped.
        r.faults.clear();
        return r;
    }
    if (builder.failed()) {
        r.faults.clear();
        return r;
    }
    // A text without any document leaves the root as default-constructed and still counts as read.
    if (builder.done()) r.root = builder.takeRoot();
    r.ok = true;
    return r;
}

YamlResult readYamlFile(const std::string& path, const std::string& nameForMessages,
                        const YamlLimits& limits) {
    const std::string& name = nameForMessages.empty() ? path : nameForMessages;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        YamlResult r;
        r.error = name + ": cannot open the file";
        return r;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return readYamlText(ss.str(), name, limits);
}

}  // namespace heist
