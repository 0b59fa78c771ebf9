// Which folders a tree walk enters, and in which round.
#include "system/folder_visits.h"

#include "system/paths.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace zol {

FolderVisits::FolderVisits(const fs::path& root) : confined_(true) {
    boost::system::error_code error;
    root_ = fs::canonical(root, error);
    if (error) root_.clear();
}

std::size_t FolderVisits::VisitHash::operator()(const Visit& visit) const {
    std::size_t hash = std::hash<dev_t>()(visit.device);
    hash = hash * 1000003u ^ std::hash<ino_t>()(visit.inode);
    return hash * 1000003u ^ visit.pass;
}

bool FolderVisits::enter(const fs::path& folder, std::size_t pass) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) return false;
    return visited_.insert(Visit{status.st_dev, status.st_ino, pass}).second;
}

bool FolderVisits::holdIfLinked(const Step& step) {
    boost::system::error_code error;
    if (!fs::is_symlink(fs::symlink_status(step.folder, error)) || error) return false;
    if (confined_) {
        const fs::path target = fs::canonical(step.folder, error);
        if (error || root_.empty() || !liesBelow(target, root_)) return true;
    }
    held_.push_back(step);
    return true;
}

std::vector<FolderVisits::Step> FolderVisits::nextRound() {
    std::vector<Step> round;
    round.swap(held_);
    std::sort(round.begin(), round.end(), [](const Step& a, const Step& b) {
        return a.folder != b.folder ? a.folder < b.folder : a.mark < b.mark;
    });
    return round;
}

}  // namespace zol
