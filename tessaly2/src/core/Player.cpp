/*
 * Moves a profile's name between a list record and memory; only a name read from a record is cut,
 * one passed in directly is kept whole, and the per-player file hooks do nothing.
 */
#include "core/Player.h"

#include "core/TextConvert.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Player, &Object::kClassInfo);

Player::Player(const std::string& name) : m_name(name)
{
}

Player::Player(const Node& record)
{
    const std::wstring& name = record.getValue("name")->getText();
    m_name = toNarrowString(name.size() > kMaxNameLength ? name.substr(0, kMaxNameLength) : name);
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
