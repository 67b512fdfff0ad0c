#pragma once
// The console's pages: small mustache-style templates read from files. Everything inserted with
// {{name}} is HTML-escaped (quotes included, so a value is safe inside an attribute too); only
// {{{name}}} inserts as it stands, and the console puts there nothing but markup it built itself
// from escaped parts. {{#name}}...{{/name}} repeats a block for each item of a list (or once for
// a true flag or a non-empty text), {{^name}}...{{/name}} shows it otherwise. A name
// not found in an item is looked up in the enclosing data.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server::console {

// & < > " ' ` and = escaped; control bytes other than tab and newline become U+FFFD.
std::string HtmlEscape(const std::string& text);

class TemplateData {
public:
    TemplateData& Set(const std::string& name, std::string value);
    TemplateData& Set(const std::string& name, int64_t n) { return Set(name, std::to_string(n)); }
    TemplateData& Set(const std::string& name, const char* value) { return Set(name, std::string(value)); }
    // Markup the caller built from escaped parts.
    TemplateData& SetRaw(const std::string& name, std::string html);
    TemplateData& Flag(const std::string& name, bool on);
    // A new item at the end of list `name`.
    TemplateData& Add(const std::string& name);

    std::map<std::string, std::string> text, raw;
    std::map<std::string, bool> flags;
    std::map<std::string, std::vector<TemplateData>> lists;
};

class Template {
public:
    // Parses `text`; none with `error` on an unbalanced section or an unclosed tag.
    static std::optional<Template> Parse(const std::string& text, std::string& error);
    // Reads and parses a file.
    static std::optional<Template> Load(const std::string& path, std::string& error);
    std::string Render(const TemplateData& data) const;

    struct Node;

private:
    std::shared_ptr<const std::vector<Node>> nodes_;
};

}  // namespace server::console
