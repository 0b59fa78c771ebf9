// The one reading of a repository word.
#include "repo/repository_spec.h"

#include "credentials/run_secrets.h"

namespace zol {

RepositorySpec readRepositorySpec(std::string_view word) {
    const std::size_t colon = word.find(':');
    if (colon == std::string_view::npos) return {std::string(word), {}};
    return {std::string(word.substr(0, colon)), std::string(word.substr(colon + 1))};
}

std::optional<Url> svnRepositoryAddress(const std::string& path) {
    if (path.empty()) return std::nullopt;
    Url url(path, "");
    if (!url.isHttp()) return std::nullopt;
    return url;
}

RepositoryAddressPart repositoryAddressPart(std::string_view word) {
    const RepositorySpec repository = readRepositorySpec(word);
    // An address needs a non-empty path, hence a ':' in the word, so the offset (4 for "svn:")
    // stays within it and the callers' substr cannot throw.
    if (repository.type == "svn" && svnRepositoryAddress(repository.path))
        return {repository.type.size() + 1, WordReading::address};
    return {};
}

std::string shownRepositoryWord(std::string_view word) {
    const RepositoryAddressPart part = repositoryAddressPart(word);
    // With offset 0 the first piece is empty and shownArgument gets the whole word.
    return maskRunSecrets(word.substr(0, part.offset)) + shownArgument(word.substr(part.offset), part.reading);
}

void rememberRepositorySecrets(std::string_view word) {
    const RepositoryAddressPart part = repositoryAddressPart(word);
    rememberArgumentSecrets(word.substr(part.offset), part.reading);
}

}  // namespace zol
