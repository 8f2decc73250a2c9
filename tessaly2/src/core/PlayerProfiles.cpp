#include "core/PlayerProfiles.h"

#include "core/ConstantRegistry.h"
#include "core/DataBuffer.h"
#include "core/DataFile.h"
#include "core/Files.h"
#include "core/ObjectFactory.h"

#include "platform/FileSystem.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(PlayerProfiles, &Object::kClassInfo);

namespace {

const char* const kListFileName = "players.plrs";
const char* const kPlayerFileExtension = ".plr";
const char* const kBackupSuffix = ".bak";
// Never removed: a lock file unlinked while another game waits to open it
// would let two games hold two different files.
const char* const kLockFileName = "players.lock";

// A player's name becomes a file and a folder name. filterFileName escapes
// the separators, but "", "." and ".." would name the folder above or the
// folder itself (deleting a player's saved games would then take everything
// with it), and a zero byte would cut the path short.
bool isOwnEntryName(const std::string& filtered)
{
    return !filtered.empty() && filtered != "." && filtered != ".." &&
           filtered.find('\0') == std::string::npos && filtered.find('/') == std::string::npos;
}

// True when `path` names an entry directly inside `folder`.
bool liesDirectlyInside(const std::string& folder, const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path entry = fs::path(path).lexically_normal();
    const fs::path parent = fs::path(folder).lexically_normal();
    return !entry.filename().empty() && entry.filename() != "." && entry.filename() != ".." &&
           entry.parent_path() == parent;
}

} // namespace

PlayerProfiles::PlayerProfiles(const std::string& version, bool scramble) : m_version(version), m_scramble(scramble)
{
}

PlayerProfiles* PlayerProfiles::create(const std::string& version, bool scramble)
{
    std::string effectiveVersion = version;
    if (effectiveVersion.empty()) {
        if (const ConstantRegistry* registry = ConstantRegistry::instance())
            effectiveVersion = registry->getString("PLAYERS_VERSION");
    }
    return install(new PlayerProfiles(effectiveVersion, scramble));
}

StorageMode PlayerProfiles::getStorageMode() const
{
    return m_scramble ? kStorageScrambledFile : kStorageFile;
}

std::string PlayerProfiles::getListFilePath() const
{
    const std::string game = getOwnGameDataFolder();
    if (game.empty())
        return std::string();
    const std::string folder = game + "/" + m_playersFolder;
    createDirectoryChain(folder);
    return folder + "/" + kListFileName;
}

std::string PlayerProfiles::getPlayerFilePath(const std::string& name) const
{
    const std::string filtered = filterFileName(name, false);
    const std::string game = getOwnGameDataFolder();
    if (!isOwnEntryName(filtered) || game.empty())
        return std::string();
    const std::string folder = game + "/" + m_playersFolder;
    createDirectoryChain(folder);
    return folder + "/" + filtered + kPlayerFileExtension;
}

std::string PlayerProfiles::getSaveGamesPath(const std::string& name) const
{
    const std::string filtered = filterFileName(name, false);
    const std::string game = getOwnGameDataFolder();
    if (!isOwnEntryName(filtered) || game.empty())
        return std::string();
    return game + "/" + m_saveGamesFolder + "/" + filtered;
}

void PlayerProfiles::load()
{
    const std::string path = getListFilePath();
    const bool ours = canSave(); // says why when nothing can be kept
    if (path.empty())
        return; // no folder of our own to read from
    const std::string storedName = addScrambleSuffix(getStorageMode(), path);
    std::error_code sizeError;
    const uintmax_t size = std::filesystem::file_size(storedName, sizeError);
    if (!sizeError && size > kMaxListFileSize) {
        // Not read at all, and moved aside rather than copied: a list this
        // large is no household's, and reading it would cost its size many
        // times over. The game that holds the folder moves it.
        if (ours) {
            std::error_code ignored;
            std::filesystem::rename(storedName, storedName + kBackupSuffix, ignored);
        }
        return;
    }
    Ref<DataFile> file = new DataFile();
    file->setStorageMode(getStorageMode());
    if (!file->loadFile(path)) {
        keepListBackup();
        return;
    }
    Abstract* list = file->getChild("players");
    readList(list ? *list : DUMMY_NODE);
    if (!m_players.empty() && m_currentPlayer)
        loadPlayerFile(*m_currentPlayer);
}

bool PlayerProfiles::canSave()
{
    if (m_claim != FolderClaim::Untried)
        return m_claim == FolderClaim::Ours;
    const std::string list = getListFilePath();
    if (list.empty()) {
        // Tried again later: the game's name may not be known yet.
        tellNotKept("no folder of the game's own can be made under " + getGameDataFolder());
        return false;
    }
    const std::string folder = list.substr(0, list.rfind('/'));
    switch (m_folderLock.tryLock(folder + "/" + kLockFileName)) {
    case platform::FileLock::Outcome::Taken:
    // Where the file system takes no locks, the game saves as it always did.
    case platform::FileLock::Outcome::Unsupported:
        m_claim = FolderClaim::Ours;
        break;
    case platform::FileLock::Outcome::HeldElsewhere:
        m_claim = FolderClaim::InUse;
        std::fprintf(stderr,
                     "player profiles: the profiles in %s are in use by another game; this game plays without "
                     "saving them\n",
                     folder.c_str());
        break;
    case platform::FileLock::Outcome::CannotOpen:
        m_claim = FolderClaim::Unwritable;
        tellNotKept(folder + " cannot be written");
        break;
    }
    return m_claim == FolderClaim::Ours;
}

void PlayerProfiles::tellNotKept(const std::string& reason)
{
    if (m_toldNotKept)
        return;
    m_toldNotKept = true;
    std::fprintf(stderr, "player profiles: %s; the profiles of this game will not be kept\n", reason.c_str());
}

void PlayerProfiles::keepListBackup()
{
    const std::string path = getListFilePath();
    if (path.empty() || !canSave())
        return;
    // The bytes as stored, scrambled or not: the backup is the file itself.
    const std::string storedName = addScrambleSuffix(getStorageMode(), path);
    Ref<DataBuffer> bytes = new DataBuffer();
    if (MediaArchive::readFile(storedName, *bytes, kStorageFile) != 0 || bytes->empty())
        return; // missing (a first start) or nothing in it worth keeping
    writeFileReplacing(storedName + kBackupSuffix, bytes->data(), static_cast<size_t>(bytes->size()));
}

bool PlayerProfiles::save()
{
    const std::string path = getListFilePath();
    if (!canSave() || path.empty())
        return false;
    Ref<Node> list = new Node("players", "Players");
    writeList(*list);
    Ref<DataFile> file = new DataFile();
    file->setPath(path);
    file->setStorageMode(getStorageMode());
    file->add(list.get());
    const bool written = file->save();
    if (!m_players.empty() && m_currentPlayer)
        savePlayerFile(*m_currentPlayer);
    return written;
}

void PlayerProfiles::readList(Abstract& entry)
{
    Node& list = asNode(&entry);
    Abstract* names = list.getChild("playernames");
    if (!names || !names->isVector())
        return;
    const std::vector<Ref<Abstract>>& listed = static_cast<Vector*>(names)->children();
    if (listed.size() > kMaxPlayerCount) {
        keepListBackup();
        return;
    }
    const std::string storedVersion = list.getValue("version")->toString();
    // Only a version known on both sides can differ. Ours is unknown when
    // the property file that names it is damaged or missing: the list's own
    // is kept then, so that its players are neither dropped now nor written
    // under a version that a repaired file would drop. A list without one
    // was written while ours was unknown.
    if (m_version.empty())
        m_version = storedVersion;
    const bool sameVersion = storedVersion.empty() || storedVersion == m_version;
    if (!sameVersion && !listed.empty())
        keepListBackup();
    // A copy of the holders: saving below builds new nodes, not these, but
    // the walk should not depend on that.
    const std::vector<Ref<Abstract>> records = listed;
    bool dropped = false;
    for (const Ref<Abstract>& record : records) {
        if (sameVersion) {
            // Values and plain nodes name the constant handlers, which would
            // store a list entry as a game constant: a record is a node of
            // a class of its own.
            if (!record->isNode() || record->getTypeName() == "Node")
                continue;
            if (Player* player = ObjectFactory::createObjectOfKind<Player>(*record))
                m_players.push_back(player);
        } else {
            dropStoredProfile(asNode(record.get()).getValue("name")->toString());
            dropped = true;
        }
    }
    if (dropped)
        save();
    if (!m_players.empty()) {
        // A current name that matches no one (an edited file, or none
        // written) leaves the first player current, as adding one would.
        Player* current = findPlayer(list.getValue("currentplayer")->toString());
        m_currentPlayer = current ? current : m_players.front().get();
    }
}

void PlayerProfiles::dropStoredProfile(const std::string& name)
{
    if (!canSave())
        return;
    deleteSaveGames(name);
    const std::string playerFile = getPlayerFilePath(name);
    if (!playerFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(addScrambleSuffix(getStorageMode(), playerFile), ignored);
    }
}

void PlayerProfiles::writeList(Node& list) const
{
    Ref<Value> version = new Value("version", m_version, true);
    list.add(version.get());
    if (m_currentPlayer) {
        Ref<Value> current = new Value("currentplayer", m_currentPlayer->getName(), true);
        list.add(current.get());
    }
    Ref<Vector> names = new Vector("playernames");
    for (const Ref<Player>& player : m_players) {
        Ref<Node> record = new Node(std::string(), player->getRecordType());
        player->save(*record);
        names->add(record.get());
    }
    list.add(names.get());
}

void PlayerProfiles::addPlayer(Player* player)
{
    if (!player)
        return;
    m_players.push_back(player);
    if (m_players.size() == 1)
        m_currentPlayer = player;
}

Player* PlayerProfiles::findPlayer(const std::string& name) const
{
    for (const Ref<Player>& player : m_players) {
        if (player->getName() == name)
            return player.get();
    }
    return nullptr;
}

bool PlayerProfiles::setCurrentPlayer(Player* player)
{
    for (const Ref<Player>& listed : m_players) {
        if (listed.get() == player) {
            m_currentPlayer = player;
            return true;
        }
    }
    return false;
}

void PlayerProfiles::loadPlayerFile(Player& player)
{
    const std::string path = getPlayerFilePath(player.getName());
    if (path.empty())
        return;
    Ref<DataFile> file = new DataFile();
    file->setStorageMode(getStorageMode());
    if (!file->loadFile(path))
        return;
    player.loadFromPlayerFile(asNode(file->getChild("player")));
}

void PlayerProfiles::savePlayerFile(Player& player)
{
    const std::string path = getPlayerFilePath(player.getName());
    if (path.empty() || !canSave())
        return;
    Ref<Node> node = new Node("player", "Player");
    player.saveToPlayerFile(*node);
    if (node->childrenById().empty())
        return;
    Ref<DataFile> file = new DataFile();
    file->setPath(path);
    file->setStorageMode(getStorageMode());
    file->add(node.get());
    file->save();
}

bool PlayerProfiles::deleteSaveGames(const std::string& name)
{
    const std::string path = getSaveGamesPath(name);
    const std::string folder = getOwnGameDataFolder() + "/" + m_saveGamesFolder;
    if (path.empty() || !liesDirectlyInside(folder, path) || !canSave())
        return false;
    if (platform::pathKind(path) == platform::PathKind::Missing)
        return true;
    return deleteFolderTree(path);
}

} // namespace tessaly2
