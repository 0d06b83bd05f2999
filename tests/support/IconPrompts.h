#pragma once
// Scripted prompts that also keep the icon of every message box.
#include <vector>

#include "platform/Prompts.h"

struct IconPrompts : ScriptedPrompts {
  std::vector<MsgIcon> icons;
  MsgResult message(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
                    std::optional<MsgResult> def, QWidget* owner) override {
    icons.push_back(icon);
    return ScriptedPrompts::message(text, buttons, icon, title, def, owner);
  }
};
