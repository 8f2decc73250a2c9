#pragma once
// The list of player profiles and the current one, stored together in one
// list file under the game data folder:
//   <game data>/players/players.plrs          (".!" appended when scrambled)
//   <game data>/players/<filtered name>.plr   per-player file
//   <game data>/savegames/<filtered name>/    per-player saved games
//   <game data>/players/players.lock          held while a game runs
// A list written under another format version is dropped whole when read,
// after a copy of it is kept beside it with ".bak" appended.
//
// One game at a time keeps its profiles: the first load or save takes an
// advisory lock on the players folder for the object's life, and while
// another game holds it this one reads the list but writes nothing (it
// would write over what the other saves with the older list it read).
// That, and a folder where nothing can be kept, is said once on stderr.
//
// Made, loaded and released on the host thread at start-up and teardown;
// used on the game thread in between (never on both at once).

#include "core/MediaArchive.h"
#include "core/Player.h"
#include "core/Ref.h"
#include "core/Service.h"

#include "platform/FileLock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly2 {

class PlayerProfiles : public Object, public Service<PlayerProfiles> {
    TESSALY2_CLASS_INFO
public:
    using PlayerList = std::vector<Ref<Player>>;

    // Far beyond any household's list (a hundred profiles with full answer
    // histories fit in less than the size), so that a list that is larger
    // is no one's and is not loaded: it is kept as the backup instead.
    static constexpr uintmax_t kMaxListFileSize = 16u << 20;
    static constexpr size_t kMaxPlayerCount = 100;

    // Makes the process-wide instance, replacing any earlier one, and takes
    // one reference on it. An empty version means the String constant
    // "PLAYERS_VERSION"; while that is empty too, the version is unknown and
    // the list read gives it. Scrambled files are stored in mode 3, else
    // mode 1.
    static PlayerProfiles* create(const std::string& version, bool scramble);
    // Drops the process-wide reference (and with it every player).
    using Service::destroy;

    // Reads the list file when it exists and parses, then the current
    // player's per-player file. A list file that exists but does not parse,
    // or lists more than kMaxPlayerCount players, is copied beside itself
    // with ".bak" appended first, so the next save does not destroy what is
    // left of it; one larger than kMaxListFileSize is moved there unread.
    void load();
    // Writes the list file (replacing it whole), then the current player's
    // per-player file. False when the list file could not be written, or
    // may not be (canSave).
    bool save();
    // True when this game may write the profiles: it holds the players
    // folder (taken at the first call). False while another game holds it
    // or where no folder can be written; each is said once on stderr.
    bool canSave();

    // Keeps the players of the node's "playernames" when its "version" is
    // ours (or either is unknown); otherwise keeps the backup, drops every
    // stored profile with its files and saves. An entry that is not the
    // record of a Player class is skipped.
    virtual void readList(Abstract& list);
    virtual void writeList(Node& list) const;

    // Appends the player; the first player of an empty list becomes current.
    void addPlayer(Player* player);
    // The first player of that name, or null.
    Player* findPlayer(const std::string& name) const;
    const PlayerList& players() const { return m_players; }
    Player* getCurrentPlayer() const { return m_currentPlayer.get(); }
    // A player that is not in the list is refused.
    bool setCurrentPlayer(Player* player);

    void loadPlayerFile(Player& player);
    void savePlayerFile(Player& player);
    // Removes the player's saved-games folder with everything in it; a
    // missing folder is no error. Nothing outside the savegames folder is
    // ever touched: a name that would leave it deletes nothing (false), as
    // does a game that may not write (canSave).
    bool deleteSaveGames(const std::string& name);

    std::string getVersion() const { return m_version; }
    StorageMode getStorageMode() const;

    // The paths below; the players folder is made when one of its paths is
    // formed. A name that cannot be a file or folder name of its own
    // (empty, ".", "..", or holding a zero byte) gives an empty path.
    std::string getListFilePath() const;
    std::string getPlayerFilePath(const std::string& name) const;
    std::string getSaveGamesPath(const std::string& name) const;

private:
    PlayerProfiles(const std::string& version, bool scramble);

    // Forgets a stored profile of an older format: its saved games and its
    // per-player file go.
    void dropStoredProfile(const std::string& name);
    // Copies the list file as stored to its backup name.
    void keepListBackup();
    // Says once that nothing of this game's profiles will be kept, and why.
    void tellNotKept(const std::string& reason);

    enum class FolderClaim { Untried, Ours, InUse, Unwritable };

    PlayerList m_players;
    Ref<Player> m_currentPlayer;
    std::string m_version;
    std::string m_playersFolder = "players";
    std::string m_saveGamesFolder = "savegames";
    bool m_scramble = false;
    FolderClaim m_claim = FolderClaim::Untried;
    platform::FileLock m_folderLock;
    bool m_toldNotKept = false;
};

} // namespace tessaly2
