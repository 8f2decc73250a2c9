#include "core/Player.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Player, &Object::classInfo);

Player::Player(const std::string& name) : m_name(name)
{
}

Player::Player(const Node& record) : m_name(record.getValue("name")->toString())
{
}

void Player::save(Node& record)
{
    Ref<Value> name = new Value("name", m_name, true);
    record.add(name.get());
}

void Player::saveToPlayerFile(Node&)
{
}

void Player::loadFromPlayerFile(const Node&)
{
}

} // namespace tessaly2
