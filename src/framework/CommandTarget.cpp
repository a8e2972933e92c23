/*
 * Looks up command ids in a target's map and either reports availability or runs the handler.
 * RunCommand asks first and then runs, both through the virtual OnCmdMsg, so a route added by an
 * override counts in both steps.
 */
#include "CommandTarget.h"

bool CommandTarget::OnCmdMsg(int id, CmdUI* ui) { return HandleOwn(id, ui); }

bool CommandTarget::HandleOwn(int id, CmdUI* ui) {
    auto it = map_.find(id);
    if (it == map_.end())
        return false;
    const Entry& e = it->second;
    if (ui) {
        // Without an updater the command stays enabled.
        ui->SetHandled();
        if (e.update)
            e.update(*ui);
        return true;
    }
    if (e.runRange)
        e.runRange(id);
    else if (e.run)
        e.run();
    return true;
}

bool CommandTarget::RunCommand(int id) {
    if (!IsCommandEnabled(id))
        return false;
    return OnCmdMsg(id, nullptr);
}

bool CommandTarget::IsCommandEnabled(int id) {
    CmdUI ui(id);
    if (!OnCmdMsg(id, &ui))
        return false;
    return ui.Enabled();
}

void CommandTarget::OnCommand(int id, Handler run, Updater update) {
    // Registering an id again replaces its earlier entry.
    map_[id] = Entry{std::move(run), {}, std::move(update)};
}

void CommandTarget::OnCommandRange(int first, int last, std::function<void(int)> run,
                                   Updater update) {
    for (int id = first; id <= last; ++id)
        map_[id] = Entry{{}, run, update};
}
