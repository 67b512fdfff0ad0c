#include "Template.h"

#include <fstream>
#include <sstream>

namespace server::console {

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            case '`': out += "&#96;"; break;
            case '=': out += "&#61;"; break;
            default: {
                const auto c = static_cast<unsigned char>(ch);
                if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f) out += "\xEF\xBF\xBD";
                else out += ch;
            }
        }
    }
    return out;
}

TemplateData& TemplateData::Set(const std::string& name, std::string value) {
    text[name] = std::move(value);
    return *this;
}

TemplateData& TemplateData::SetRaw(const std::string& name, std::string html) {
    raw[name] = std::move(html);
    return *this;
}

TemplateData& TemplateData::Flag(const std::string& name, bool on) {
    flags[name] = on;
    return *this;
}

TemplateData& TemplateData::Add(const std::string& name) { return lists[name].emplace_back(); }

struct Template::Node {
    enum Kind { Text, Escaped, Raw, Section, Inverted } kind = Text;
    std::string value;  // the text, or the name
    std::vector<Node> children;
};

namespace {

using Node = Template::Node;

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Parses from `pos` until the closing tag of `open` (or the end when `open` is empty).
bool ParseNodes(const std::string& t, size_t& pos, const std::string& open, std::vector<Node>& out, std::string& error) {
    while (pos < t.size()) {
        const size_t tag = t.find("{{", pos);
        if (tag == std::string::npos) {
            out.push_back(Node{Node::Text, t.substr(pos), {}});
            pos = t.size();
            break;
        }
        if (tag > pos) out.push_back(Node{Node::Text, t.substr(pos, tag - pos), {}});
        const bool triple = t.compare(tag, 3, "{{{") == 0;
        const size_t end = t.find(triple ? "}}}" : "}}", tag);
        if (end == std::string::npos) {
            error = "unclosed tag at byte " + std::to_string(tag);
            return false;
        }
        const std::string inner = t.substr(tag + (triple ? 3 : 2), end - tag - (triple ? 3 : 2));
        pos = end + (triple ? 3 : 2);
        if (triple) {
            out.push_back(Node{Node::Raw, Trim(inner), {}});
            continue;
        }
        const char sigil = inner.empty() ? '\0' : inner[0];
        const std::string name = Trim(sigil == '#' || sigil == '^' || sigil == '/' || sigil == '!' ? inner.substr(1) : inner);
        if (sigil == '!') continue;
        if (sigil == '/') {
            if (name != open) {
                error = "{{/" + name + "}} closes " + (open.empty() ? "nothing" : "{{#" + open + "}}");
                return false;
            }
            return true;
        }
        if (sigil == '#' || sigil == '^') {
            Node n{sigil == '#' ? Node::Section : Node::Inverted, name, {}};
            if (!ParseNodes(t, pos, name, n.children, error)) return false;
            out.push_back(std::move(n));
            continue;
        }
        out.push_back(Node{Node::Escaped, name, {}});
    }
    if (!open.empty()) {
        error = "{{#" + open + "}} is never closed";
        return false;
    }
    return true;
}

// The innermost data holding `name` in `member`.
template <class Map>
const typename Map::mapped_type* Lookup(const std::vector<const TemplateData*>& stack, Map TemplateData::*member,
                                        const std::string& name) {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const Map& m = (**it).*member;
        if (auto f = m.find(name); f != m.end()) return &f->second;
    }
    return nullptr;
}

void RenderNodes(const std::vector<Node>& nodes, std::vector<const TemplateData*>& stack, std::string& out) {
    for (const Node& n : nodes) {
        switch (n.kind) {
            case Node::Text: out += n.value; break;
            case Node::Escaped:
                if (auto* v = Lookup(stack, &TemplateData::text, n.value)) out += HtmlEscape(*v);
                break;
            case Node::Raw:
                if (auto* v = Lookup(stack, &TemplateData::raw, n.value)) out += *v;
                break;
            case Node::Section:
            case Node::Inverted: {
                const auto* list = Lookup(stack, &TemplateData::lists, n.value);
                const bool* flag = Lookup(stack, &TemplateData::flags, n.value);
                const std::string* text = Lookup(stack, &TemplateData::text, n.value);
                const bool any = (list && !list->empty()) || (flag && *flag) || (text && !text->empty());
                if (n.kind == Node::Inverted) {
                    if (!any) RenderNodes(n.children, stack, out);
                } else if (list) {
                    for (const TemplateData& item : *list) {
                        stack.push_back(&item);
                        RenderNodes(n.children, stack, out);
                        stack.pop_back();
                    }
                } else if (any) {
                    RenderNodes(n.children, stack, out);
                }
                break;
            }
        }
    }
}

}  // namespace

std::optional<Template> Template::Parse(const std::string& text, std::string& error) {
    auto nodes = std::make_shared<std::vector<Node>>();
    size_t pos = 0;
    if (!ParseNodes(text, pos, "", *nodes, error)) return std::nullopt;
    Template t;
    t.nodes_ = std::move(nodes);
    return t;
}

std::optional<Template> Template::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto t = Parse(ss.str(), error);
    if (!t) error = path + ": " + error;
    return t;
}

std::string Template::Render(const TemplateData& data) const {
    std::string out;
    if (!nodes_) return out;
    std::vector<const TemplateData*> stack{&data};
    RenderNodes(*nodes_, stack, out);
    return out;
}

}  // namespace server::console
