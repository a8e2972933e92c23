/*
 * Translates locations made of a drive letter and backslashes into host paths and back, through a
 * table of letters and folders. Current builds that table afresh from the home folder, the mount
 * table and the store's overrides, so the free functions at the end notice a newly mounted volume,
 * at the cost of gathering all this on each call. Compose assigns the letters from its arguments
 * alone, and the constructor brings letters and folders to the one form that ToHostPath and
 * ToLocation rely on. The override reader is the only state kept between calls, so it must be set
 * before the first conversion that should honour it.
 */
#include "Drives.h"

#include "Text.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include <QCoreApplication>

#include <pwd.h>
#include <unistd.h>

namespace {

std::atomic<DriveOverrideReader> g_overrideReader{nullptr};

// Gives 0 for anything but an ASCII letter. Callers use that as their test for a drive letter, and
// since the table never holds the key 0, looking it up finds nothing.
char upperLetter(char c) {
    if (c >= 'a' && c <= 'z')
        return char(c - 'a' + 'A');
    return (c >= 'A' && c <= 'Z') ? c : 0;
}

// An absolute path with single slashes, no "." components and no trailing slash.
std::string cleanHostPath(std::string_view path) {
    // A ".." part is kept as it is. A relative path would come out with a leading slash, so
    // callers check for an absolute one first.
    std::string out;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/')
            ++i;
        std::size_t end = path.find('/', i);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(i, end - i);
        if (!part.empty() && part != ".") {
            out += '/';
            out += part;
        }
        i = end;
    }
    return out.empty() ? "/" : out;
}

// Mount points in /proc/self/mounts write space, tab, line feed and backslash as \ooo.
std::string decodeMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The first digit stops at 3 so that the value fits one byte; "\040" gives 0 * 64 + 4 * 8
        // + 0 = 32, a space. A backslash without three such digits after it is copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            out +=
                char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The removable volumes of the mount table: mount points directly inside /media/<user>/
// or /run/media/<user>/, sorted by path.
std::vector<std::string> removableVolumes(std::string_view mounts, const std::string& user) {
    std::vector<std::string> out;
    if (user.empty())
        return out;
    const std::string roots[] = {"/media/" + user + "/", "/run/media/" + user + "/"};
    std::istringstream in{std::string(mounts)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string device, point;
        if (!(fields >> device >> point))
            continue;
        std::string path = decodeMountField(point);
        for (const auto& root : roots) {
            // For the user ann, "/media/ann/CARD" counts, but neither the root itself nor a deeper
            // mount such as "/media/ann/CARD/sub" does.
            if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                path.find('/', root.size()) == std::string::npos) {
                out.push_back(path);
                break;
            }
        }
    }
    // Compose hands out letters in this order, so they do not depend on which volume was mounted
    // first. Sorting also brings repeated mount points together, which unique needs to drop them.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string userName() {
    if (const char* u = std::getenv("USER"); u && *u)
        return u;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        return pw->pw_name;
    return {};
}

std::string readMounts() {
    std::ifstream in("/proc/self/mounts");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string programFolder() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath().toStdString();
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating NUL, so the length has to come from its result.
    std::string exe(buf, std::size_t(n));
    auto slash = exe.rfind('/');
    return slash == 0 ? "/" : exe.substr(0, slash);
}

} // namespace

std::string HomeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}


// Entries without a letter or an absolute folder are dropped. Both cases of a letter share one
// key, and as capitals sort first, an entry for 'c' replaces one for 'C'.
DriveTable::DriveTable(std::map<char, std::string> drives) {
    for (auto& [letter, folder] : drives) {
        char l = upperLetter(letter);
        if (l && !folder.empty() && folder.front() == '/')
            drives_[l] = cleanHostPath(folder);
    }
}

DriveTable DriveTable::Compose(const std::string& home, const std::string& user,
                               std::string_view mounts, const DriveOverrides& storeOverrides) {
    std::map<char, std::string> drives;
    if (!home.empty() && home.front() == '/')
        drives['C'] = cleanHostPath(home);
    drives['Z'] = "/";

    // The store's choices: a folder, or an empty text for "no such drive".
    std::map<char, std::string> overrides;
    // "d" and "D:" name the same drive, and the one met later wins.
    for (const auto& [name, text] : storeOverrides) {
        bool letterName = name.size() == 1 || (name.size() == 2 && name[1] == ':');
        char l = letterName ? upperLetter(name[0]) : 0;
        if (!l || (!text.empty() && text.front() != '/'))
            continue; // not a letter, or not an absolute folder
        overrides[l] = text.empty() ? std::string() : cleanHostPath(text);
    }
    std::set<std::string> chosenFolders;
    for (const auto& [l, folder] : overrides)
        if (!folder.empty())
            chosenFolders.insert(folder);

    char next = 'D';
    for (const auto& volume : removableVolumes(mounts, user)) {
        if (chosenFolders.count(volume))
            continue; // the store already gives it a letter
        // Overridden letters are passed over even when the override removes the drive. With E
        // overridden, two volumes get D and F. Z is never given to a volume, so those left over
        // after Y get no letter.
        while (next < 'Z' && (drives.count(next) || overrides.count(next)))
            ++next;
        if (next >= 'Z')
            break;
        drives[next++] = volume;
    }

    // Applied last, so that an override can also replace or remove C and Z.
    for (const auto& [l, folder] : overrides) {
        if (folder.empty())
            drives.erase(l);
        else
            drives[l] = folder;
    }
    return DriveTable(std::move(drives));
}

void DriveTable::SetOverrideReader(DriveOverrideReader reader) {
    g_overrideReader.store(reader);
}

DriveTable DriveTable::Current() {
    // Loaded once, so the pointer tested is the one called even if another thread sets a new
    // reader in between.
    const DriveOverrideReader read = g_overrideReader.load();
    return Compose(HomeFolder(), userName(), readMounts(), read ? read() : DriveOverrides());
}

std::string DriveTable::ToHostPath(std::string_view location) const {
    if (location.size() < 2 || location[1] != ':')
        return {};
    auto it = drives_.find(upperLetter(location[0]));
    if (it == drives_.end())
        return {};
    // A NUL would cut the path short where the file is opened: some other file.
    if (location.find('\0') != std::string_view::npos)
        return {};
    // The root folder becomes an empty text because each part brings its own slash; "Z:\etc" would
    // otherwise give "//etc".
    std::string out = it->second == "/" ? std::string() : it->second;
    const std::size_t root = out.size();
    std::string_view rest = location.substr(2);
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && (rest[i] == '\\' || rest[i] == '/'))
            ++i;
        std::size_t end = rest.find_first_of("\\/", i);
        if (end == std::string_view::npos)
            end = rest.size();
        const std::string_view part = rest.substr(i, end - i);
        if (part == "..") {
            // ".." stops at the drive's own folder, as it does at a drive's root.
            const std::size_t slash = out.rfind('/');
            // With C at "/home/ann", root is 9. In "C:\a\..\..\b" the first ".." finds the slash
            // at 9 and removes "/a"; the second finds the one at 5 and is ignored, giving
            // "/home/ann/b".
            if (slash != std::string::npos && slash >= root)
                out.resize(slash);
        } else if (!part.empty() && part != ".") {
            out += '/';
            out += part;
        }
        i = end;
    }
    return out.empty() ? "/" : out;
}

std::string DriveTable::ToLocation(std::string_view hostPath) const {
    if (hostPath.empty() || hostPath.front() != '/' ||
        hostPath.find('\\') != std::string_view::npos)
        return {};
    std::string path = cleanHostPath(hostPath);
    char best = 0;
    std::size_t bestLength = 0;
    for (const auto& [letter, folder] : drives_) {
        // The slash after the folder's name is required, so "/home/anna" is not taken to be inside
        // "/home/ann".
        bool inside = folder == "/" || path == folder ||
                      (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                       path[folder.size()] == '/');
        std::size_t length = folder == "/" ? 0 : folder.size();
        // The deepest folder wins: a file in the home folder gets C rather than Z. For equal
        // folders the earlier letter stays.
        if (inside && (!best || length > bestLength)) {
            best = letter;
            bestLength = length;
        }
    }
    if (!best)
        return {};
    // The extra 1 skips the slash after the folder. When the path is the drive's folder itself,
    // nothing follows and the result is just "C:\".
    std::string rest = path.size() > bestLength ? path.substr(bestLength + 1) : std::string();
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return std::string(1, best) + ":\\" + rest;
}

std::string DriveTable::ToShownLocation(std::string_view location) const {
    // A local file: a backslash, not the program-folder form, a drive letter and a colon.
    if (location.find('\\') == std::string_view::npos || location.front() == '.' ||
        location.size() < 2 || location[1] != ':' || !upperLetter(location[0]))
        return std::string(location);
    // A letter without a drive gives no host path, so the location is then shown as it was stored.
    const std::string host = ToHostPath(ToUtf8(location));
    return host.empty() ? std::string(location) : host;
}

// Text that is neither absolute nor under "~" comes back unchanged, including "~ann/x". No value
// means a host path that no drive covers or that contains a backslash.
std::optional<std::string> DriveTable::FromShownLocation(std::string_view typed) const {
    std::string host;
    if (!typed.empty() && typed.front() == '/')
        host = std::string(typed);
    else if (typed == "~" || typed.substr(0, 2) == "~/")
        host = HomeFolder() + std::string(typed.substr(1));
    else
        return std::string(typed);
    std::string location = ToLocation(host);
    if (location.empty())
        return std::nullopt;
    return location;
}

std::string LocationToShown(std::string_view location) {
    return DriveTable::Current().ToShownLocation(location);
}

std::optional<std::string> ShownToLocation(std::string_view typed) {
    return DriveTable::Current().FromShownLocation(typed);
}

std::string LocationToHostPath(std::string_view location) {
    return DriveTable::Current().ToHostPath(location);
}

std::string HostPathToLocation(std::string_view hostPath) {
    return DriveTable::Current().ToLocation(hostPath);
}

std::string ProgramFolderLocation() {
    std::string location = HostPathToLocation(programFolder());
    // A drive's own folder already ends in a backslash, as in "C:\". An empty location stays
    // empty, which ProgramDriveLetter turns into a space.
    if (!location.empty() && location.back() != '\\')
        location += '\\';
    return location;
}

char ProgramDriveLetter() {
    std::string location = ProgramFolderLocation();
    if (location.empty())
        return ' ';
    char l = upperLetter(location[0]);
    return l ? l : location[0];
}
