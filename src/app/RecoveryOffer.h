#pragma once
// At start, the recovery copies that an interrupted save or a program ended with unsaved
// changes left behind. A copy whose album is whole is dropped without a word. A copy whose
// album was saved again since it was recorded is out of date: it is kept aside, and the user
// is told once where. For any other the user is told which album it was, what the album and
// the copy hold, and chooses: put the old album back (or open the unsaved changes), open the
// album as it is, keep the copy aside (the default: it changes nothing), or discard it.
// Closing the window decides nothing: the copy is offered again at the next start. A copy
// whose description cannot be read is kept aside and named.

#include "Recovery.h"

#include <QString>

#include <optional>
#include <vector>

namespace recovery_dialog {
constexpr int IDD_RECOVERY = 200;
constexpr int IDC_TEXT = 1200;
constexpr int IDC_NOTE = 1201;
constexpr int IDC_PUT_BACK = 1202; // "Open the Changes" for unsaved changes
constexpr int IDC_KEEP_ASIDE = 1203;
constexpr int IDC_DISCARD = 1204;
constexpr int IDC_OPEN_AS_IS = 1205;
constexpr int IDC_ALBUM_INFO = 1206;
constexpr int IDC_COPY_INFO = 1207;
} // namespace recovery_dialog

// What the user chose that the start-up goes on with. Each copy is still locked for this
// instance, and stays until the album is saved.
struct RecoveryOutcome {
    // Unsaved changes to open in place of the start-up document.
    std::optional<recovery::Found> changes;
    // A damaged album to open as it is, in place of the start-up document.
    std::optional<recovery::Found> openAsIs;
    // Other damaged albums whose copy stays (the offer was closed): said when they open.
    std::vector<recovery::Found> damaged;
};

// Offers every recovery copy that no running instance holds.
RecoveryOutcome OfferRecoveryCopies();

// What a file holds, for the offer: its size, its items where it reads as an album, and its
// time of change; "not there" for a missing one.
QString DescribeAlbumFile(const std::string& bytes, bool present, long long changedAt);
