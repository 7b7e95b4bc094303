/*
 * Passes a picked car to the screen's MoveEnd, with its texts looked up by the car's index in
 * carIDs; an unlisted ID does nothing.
 */
#include "screens/CarPicker.h"

#include "platform/core/Reflector.h"
#include "screens/CarUIIngameCon.h"

void CarPicker::Reflect(Reflector& r) {
    r.Field("screen", &CarPicker::screen);
    r.Field("carIDs", &CarPicker::carIDs);
    r.Field("names", &CarPicker::names);
    r.Field("paras", &CarPicker::paras);
    r.Method("Pick", &CarPicker::Pick);
}

void CarPicker::Pick(int carID) {
    if (!screen)
        return;
    for (size_t i = 0; i < carIDs.size(); ++i)
        if (carIDs[i] == carID) {
            // Lists shorter than carIDs give empty strings, so the pick still goes through.
            screen->MoveEnd(carID, {i < names.size() ? names[i] : std::string(),
                                    i < paras.size() ? paras[i] : std::string()});
            return;
        }
}
