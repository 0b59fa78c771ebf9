// The declaration patterns of each source language and the reading of one source file.
#include "convert/results/source_languages.h"

#include "system/text.h"

#include <boost/algorithm/string/case_conv.hpp>

#include <fstream>
#include <locale>
#include <map>

namespace zol {
namespace {

// Turns a source file into the qualified names of the suites it declares, using one pair of line
// patterns per language. The table of languages is built on first use and not changed afterwards;
// lookups by extension hand out pointers into it, and the reader takes such a language together
// with a file path. Reading is line by line: a first phase gathers the namespace prefix, a second
// one collects suite names and puts that prefix before each. Separately, a producer name or an
// extension is mapped to the set of extensions a lookup may use.
struct LanguageTable {
    std::map<std::string, SourceLanguage> byExtension;
    std::set<std::string> extensions;
};

// Group numbers count the capturing parentheses of the pattern, so adding or removing a
// parenthesis means renumbering them; their order in the list is the order of preference. An empty
// namespace pattern leaves the regex unset, which matchesLine treats as matching nothing.
SourceLanguage makeLanguage(const char* namespacePattern, std::vector<int> namespaceGroups,
                            const char* suitePattern, std::vector<int> suiteGroups,
                            const char* separator, bool singleNamespace) {
    SourceLanguage language;
    if (*namespacePattern) language.namespacePattern = boost::regex(namespacePattern, boost::regex::perl);
    language.namespaceGroups = std::move(namespaceGroups);
    language.suitePattern = boost::regex(suitePattern, boost::regex::perl);
    language.suiteGroups = std::move(suiteGroups);
    language.separator = separator;
    language.singleNamespace = singleNamespace;
    return language;
}

LanguageTable buildTable() {
    LanguageTable table;
    // Each extension gets its own copy of the language. An extension listed twice would keep its
    // first entry, since emplace does not overwrite.
    auto add = [&table](std::initializer_list<const char*> extensions, const SourceLanguage& language) {
        for (const char* extension : extensions) {
            table.byExtension.emplace(extension, language);
            table.extensions.insert(extension);
        }
    };
    // GoogleTest, CppUTest and MSTest macros name the suite in their first argument; Catch2 and
    // doctest (TEST_CASE, SCENARIO) quote it, and those names are kept as well.
    add({".cc", ".cxx", ".cpp"},
        makeLanguage("", {},
                     R"re(^\s*(TEST|TEST_F|INSTANTIATE_TEST_SUITE_P|TYPED_TEST_SUITE|INSTANTIATE_TYPED_TEST_SUITE_P|INSTANTIATE_TEST_CASE_P|TYPED_TEST_CASE|INSTANTIATE_TYPED_TEST_CASE_P|TEST_GROUP|TEST_GROUP_BASE|TEST_GROUP_C_WRAPPER|TEST_CLASS)\s*\(\s*(\w+).*|(TEST_CASE|SCENARIO)\s*\(\s*"([^"]+)".*)re",
                     {2, 4}, "::", false));
    add({".cs"}, makeLanguage(R"re(^\s*namespace\s+([A-Za-z0-9_.]+).*)re", {1},
                              R"re(^\s*public(\s+sealed)?\s+class\s+(\w+).*)re", {2}, ".", false));
    add({".clj", ".cljs"}, makeLanguage("", {}, R"re(^\s*\(ns\s+([A-Za-z0-9_.-]+).*)re", {1}, "::", false));
    add({".feature"}, makeLanguage("", {}, R"re(^\s*Feature:\s+(.*)\s*$)re", {1}, "::", false));
    const char* jvmNamespace = R"re(^\s*package\s+([A-Za-z0-9_.]+).*)re";
    const char* jvmSuite = R"re(^\s*(public\s+)?(final\s+)?class\s+(\w+).*)re";
    add({".java", ".groovy", ".kt"}, makeLanguage(jvmNamespace, {1}, jvmSuite, {3}, ".", true));
    // Differs from Java in stacking package clauses: `package a`, then `package b`, then `class
    // CartSpec` gives a.b.CartSpec.
    add({".scala", ".sc"}, makeLanguage(jvmNamespace, {1}, jvmSuite, {3}, ".", false));
    // Group 8 is the quoted name of the describe family. For the moduleFor family the second
    // argument (12) is preferred to the first (10): `moduleFor('a:b', 'My title')` yields "My
    // title", and without a second string "a:b".
    add({".js", ".ts", ".jsx", ".coffee"},
        makeLanguage("", {},
                     R"re(^\s*((bdd\.)?[xf]?describe(\.skip|\.only)?|(QUnit\.)?module(\.todo|\.skip|\.only)?|(tdd\.)?suite|(lab\.)?experiment)\s*\(?\s*["']([^"']+)["'].*|^\s*(moduleFor|moduleForComponent|moduleForModel)\s*\(?\s*["']([^"']+)["'](\s*,\s*["']([^"']+)["'])?.*)re",
                     {8, 12, 10}, "::", false));
    add({".php"}, makeLanguage(R"re(^\s*namespace\s+([A-Za-z0-9_\\]+)\s*(;|\{).*)re", {1},
                               R"re(^\s*class\s+(\w+).*)re", {1}, "\\", true));
    add({".py"}, makeLanguage("", {}, R"re(^\s*class\s+(\w+).*)re", {1}, "::", false));
    // Group 1 is a class name, 5 a bare constant or symbol without its leading colon, 6 a quoted
    // text: `describe :cart do` yields "cart".
    add({".rb"}, makeLanguage(R"re(^\s*module\s+([A-Za-z0-9_:]+).*)re", {1},
                              R"re(^\s*class\s+(\w+).*|^\s*(RSpec\.)?x?(describe|feature)\s+(:?([A-Za-z0-9_:]+)|["']([^"']+)["']).*)re",
                              {1, 5, 6}, "::", true));
    return table;
}

const LanguageTable& languageTable() {
    static const LanguageTable table = buildTable();
    return table;
}

// The first listed group that matched something (trimmed), or "".
std::string firstGroup(const boost::smatch& match, const std::vector<int>& groups, bool trim) {
    for (int group : groups) {
        if (group >= static_cast<int>(match.size()) || !match[group].matched) continue;
        std::string text = trim ? std::string(trimmed(match[group].str())) : match[group].str();
        if (!text.empty()) return text;
    }
    return {};
}

// A line longer than any declaration (minified scripts) is not worth matching.
constexpr std::size_t kLongestDeclarationLine = 4096;

// The pattern has to cover the whole line, hence the trailing `.*` in patterns that care only
// about the start. The match keeps iterators into `line`, so the line must stay unchanged until
// its groups are read.
bool matchesLine(const std::string& line, const boost::regex& pattern, boost::smatch& match) {
    if (pattern.empty() || line.size() > kLongestDeclarationLine) return false;
    try {
        return boost::regex_match(line, match, pattern);
    } catch (const std::runtime_error&) {
        return false;  // the matcher gave up on a pathological line: not a declaration
    }
}

}  // namespace

// Keys are lower case with the dot, as lowerExtension returns them. The pointer stays valid for
// the rest of the process; null means the extension is not a source language.
const SourceLanguage* sourceLanguageFor(const std::string& extension) {
    const auto& table = languageTable().byExtension;
    auto found = table.find(extension);
    return found == table.end() ? nullptr : &found->second;
}

const std::set<std::string>& sourceExtensions() { return languageTable().extensions; }

// An unknown name gives an empty set, which the source lookup takes as every language, not as
// none.
std::set<std::string> allowedSourceExtensions(const std::string& producerOrExtension) {
    static const std::map<std::string, std::set<std::string>> sets = [] {
        const std::set<std::string> jvm{".java", ".clj", ".cljs", ".groovy", ".kt", ".scala", ".sc"};
        const std::set<std::string> script{".js", ".ts", ".jsx", ".coffee"};
        std::map<std::string, std::set<std::string>> map{
            {".cc", {".cc", ".cpp", ".cxx"}}, {".cs", {".cs"}}, {".feature", {".feature"}},
            {".java", jvm}, {"surefire", jvm},
            {".php", {".php"}}, {"phpunit", {".php"}},
            {".py", {".py"}}, {"pytest", {".py"}},
            {".rb", {".rb"}}, {"rspec", {".rb"}}};
        for (const char* name : {".js", "mocha", "testem", "karma", "chutzpah", "jest", "wdio"}) map[name] = script;
        return map;
    }();
    auto found = sets.find(producerOrExtension);
    return found == sets.end() ? std::set<std::string>{} : found->second;
}

// "Cart.Test.JS" gives ".js", and a name without a dot gives "". The classic locale keeps the
// result independent of the global one.
std::string lowerExtension(const std::string& fileName) {
    auto dot = fileName.rfind('.');
    if (dot == std::string::npos) return {};
    return boost::algorithm::to_lower_copy(fileName.substr(dot), std::locale::classic());
}

// Names come in file order and may repeat. A file that cannot be opened gives an empty list, the
// same as one without suites.
std::vector<std::string> readSuiteDeclarations(const std::string& filePath, const SourceLanguage& language) {
    std::vector<std::string> names;
    std::ifstream in(filePath);
    if (!in) return names;
    // A mark left in place would stand before the first line's text and keep the anchored patterns
    // from matching it.
    skipByteOrderMark(in);

    std::string line;
    std::string namespaces;
    boost::smatch match;
    bool pending = false;  // the namespace phase stopped on a suite line that is still to be read
    // The prefix is settled here: this phase ends at the first suite line, or at the first
    // namespace when the language takes only one, and later namespace lines add nothing.
    if (language.hasNamespaces()) {
        while (std::getline(in, line)) {
            line = std::string(trimmed(line));
            if (line.empty()) continue;
            if (matchesLine(line, language.namespacePattern, match)) {
                namespaces += firstGroup(match, language.namespaceGroups, false) + language.separator;
                if (language.singleNamespace) break;
            } else if (matchesLine(line, language.suitePattern, match)) {
                pending = true;
                break;
            }
        }
    }
    // `pending` is tested first so that getline does not overwrite the suite line already held,
    // which would lose the file's first suite.
    while (pending || std::getline(in, line)) {
        if (!pending) line = std::string(trimmed(line));
        pending = false;
        if (line.empty() || !matchesLine(line, language.suitePattern, match)) continue;
        std::string name = firstGroup(match, language.suiteGroups, true);
        // The prefix already ends in the separator: `namespace App\Tests;` and `class CartTest`
        // give App\Tests\CartTest.
        if (!name.empty()) names.push_back(namespaces + name);
    }
    return names;
}

}  // namespace zol
