#pragma once

namespace zantor {

// The two COB-ID translation tables, one per direction of travel through the gateway.
enum class Direction { Can0_to_Can1, Can1_to_Can0 };

// The table's element in CanCanCobID.xml.
constexpr const char* DirectionName(Direction direction) {
    return direction == Direction::Can0_to_Can1 ? "Can0_to_Can1" : "Can1_to_Can0";
}

// The table as the messages name it.
constexpr const char* TableName(Direction direction) {
    return direction == Direction::Can0_to_Can1 ? "Table Can0 to Can1" : "Table Can1 to Can0";
}

} // namespace zantor
