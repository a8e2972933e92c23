#pragma once
// The session chooser, shown when Albumora starts while it already runs: it lists the running
// instances by their window titles; the user goes to one of them, starts a further instance,
// or cancels. Also the registration that makes this run's instance known to later starts.

#include "Dialog.h"

#include <cstdint>
#include <string>

class QListWidget;

class CSessionDialog : public Dialog {
    Q_OBJECT
public:
    CSessionDialog();

    // The chosen instance (its socket); empty unless Go To Existing Session chose one.
    const std::string& ChosenInstance() const { return chosen_; }
    // The time of the user's last click or key press in the dialog, 0 when there was none.
    std::uint64_t UserTime() const { return userTime_; }

protected:
    bool OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnGoToExisting();

    QListWidget* list_ = nullptr;
    std::string chosen_;
    std::uint64_t userTime_ = 0;
};

// Makes this run's instance known to later starts, once per run: from then on it answers them
// with the main window's title and brings the main window forward when one asks.
void RegisterUniqueWindowClass();
