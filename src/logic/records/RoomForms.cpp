// The forms of rooms, technical equipment and the equipment standing in a room.
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "logic/records/FormRegistry.h"

namespace {

const FieldDescriptors roomFields = {
    Field("Наименование", 2, FieldText, "name", 255, 0, 0, 2),
};

// "Марка" of equipment in a room shows the make of the chosen equipment; it is not written.
const FieldDescriptors roomEquipmentFields = {
    Field("Помещение", 2, FieldList, "idRoom", ListRooms, 0, 0, 1),
    Field("Оборудование", 2, FieldList, "idObor", ListEquipment, 0, 0, 1),
    Field("Марка", 2, FieldText, "", 255, 1, 0, 0),
    Field("Примечание", 2, FieldNote, "Prim", 0, 0, 0, 0),
};

const FieldDescriptors equipmentFields = {
    Field("Наименование", 2, FieldText, "naim", 255, 0, 0, 2),
    Field("Марка", 2, FieldText, "Marka", 255, 0, 0, 1),
};

}  // namespace

void RegisterRoomForms()
{
    RegisterFieldDescriptors(KindRooms, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = roomFields; });
    RegisterFieldDescriptors(KindRoomEquipment, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = roomEquipmentFields; });
    RegisterFieldDescriptors(KindEquipment, [](const DescriptorSituation&, DescriptorResult& r) { r.fields = equipmentFields; });
}
