#pragma once
// Commands and their availability. Every command has a numeric id. A target handles the ids in
// its command map; OnCmdMsg offers an id to the target (and, in overrides, to the next targets
// of the route). With a CmdUI it only asks for availability; without, it runs the command.
// An id that no target of the route handles is unavailable: shown disabled, its shortcut inert.

#include <QString>
#include <functional>
#include <unordered_map>

class CmdUI {
public:
    explicit CmdUI(int id) : id_(id) {}
    int Id() const { return id_; }
    void Enable(bool on = true) { enabled_ = on; }
    void SetCheck(int state = 1) { check_ = state; }  // 0 off, 1 on
    void SetText(const QString& text) { text_ = text; hasText_ = true; }
    // A prompt ("status text\ntooltip") for now, in place of the string table's.
    void SetPrompt(const QString& prompt) {
        prompt_ = prompt;
        hasPrompt_ = true;
    }
    bool Enabled() const { return enabled_; }
    int Check() const { return check_; }               // -1 when never set
    bool HasText() const { return hasText_; }
    const QString& Text() const { return text_; }
    bool HasPrompt() const { return hasPrompt_; }
    const QString& Prompt() const { return prompt_; }
    // Set by the route once some target handles the id.
    bool Handled() const { return handled_; }
    void SetHandled() { handled_ = true; }

private:
    int id_;
    bool enabled_ = true;
    int check_ = -1;
    bool hasText_ = false;
    QString text_;
    bool hasPrompt_ = false;
    QString prompt_;
    bool handled_ = false;
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    // ui == nullptr: run the command if this target (or the route behind it) handles it.
    // ui != nullptr: fill in availability. Returns true when handled.
    virtual bool OnCmdMsg(int id, CmdUI* ui);

    // Asks the route and, when it is available, runs it. Returns true when it ran.
    bool RunCommand(int id);
    // Availability through this target's route; a command nobody handles is disabled.
    bool IsCommandEnabled(int id);

protected:
    using Handler = std::function<void()>;
    using Updater = std::function<void(CmdUI&)>;
    // The command map of this target.
    void OnCommand(int id, Handler run, Updater update = {});
    void OnCommandRange(int first, int last, std::function<void(int)> run,
                        Updater update = {});
    // Only this target's own map, without the route.
    bool HandleOwn(int id, CmdUI* ui);

private:
    struct Entry {
        Handler run;
        std::function<void(int)> runRange;
        Updater update;
    };
    std::unordered_map<int, Entry> map_;
};
