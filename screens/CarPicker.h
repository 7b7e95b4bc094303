#pragma once
// A plain row of car buttons on the in-race car screen, standing in for the swipeable carousel
// until the menus bring it: picking a car tells the screen, as the carousel would when it comes
// to rest on that car.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

class CarUIIngameCon;
class Reflector;

class CarPicker : public Component {
public:
    Ref<CarUIIngameCon> screen;
    std::vector<int> carIDs;
    std::vector<std::string> names;
    std::vector<std::string> paras;

    void Pick(int carID);
    static void Reflect(Reflector& r);
};
