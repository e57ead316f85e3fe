// The list screens' state: the entries shown and the list marker.
#pragma once

struct ListsState {
    int ListEnd = 0;
    float MarkerX = 75, MarkerY = 62;
    float MarkerLastX = 0, MarkerLastY = 0;
};
