// The help screens' state.
#pragma once

struct HelpState {
    bool HelpPage = false;
};
