#include "Kits/GameKit/GameKit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/HostOS/Storage/SearchPaths.h"

namespace gamekit {

namespace {

std::mutex gSharedMutex;
GameKit* gShared = nullptr;

constexpr const char* kAbsent = "\\N";  // a nil text in the store

double Now()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string Field(const Text& text)
{
    if (!text) return kAbsent;
    std::string out = *text;
    std::replace(out.begin(), out.end(), '\t', ' ');
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

Text ReadText(const std::string& field)
{
    if (field == kAbsent) return std::nullopt;
    return field;
}

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t')) fields.push_back(field);
    return fields;
}

std::optional<Image> ImageOfSize(double width, double height)
{
    if (width <= 0 || height <= 0) return std::nullopt;
    return Image{width, height, {}};
}

}  // namespace

GameKit* GameKit::shared()
{
    std::lock_guard<std::mutex> lock(gSharedMutex);
    if (gShared == nullptr && hostos::isFrameworkAvailable(kGameKitFrameworkPath)) gShared = new GameKit();
    return gShared;
}

void GameKit::shutdown()
{
    GameKit* kit;
    {
        std::lock_guard<std::mutex> lock(gSharedMutex);
        kit = gShared;
    }
    if (kit == nullptr) return;
    // Completions may still ask for the kit: let them finish while it is there.
    kit->waitUntilIdle();
    {
        std::lock_guard<std::mutex> lock(gSharedMutex);
        gShared = nullptr;
    }
    delete kit;
}

std::string GameKit::storePath()
{
    return hostos::homeFolder() + "/Library/GameKit/GameCenter.txt";
}

GameKit::GameKit()
{
    load();
    worker_ = std::thread([this] { workerLoop(); });
}

GameKit::~GameKit()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void GameKit::post(const char* operation, std::function<void(Error)> task)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Error error;
    auto failure = failures_.find(operation);
    if (failure != failures_.end()) {
        error = failure->second;
        failures_.erase(failure);
    }
    tasks_.push_back([task = std::move(task), error] { task(error); });
    wake_.notify_all();
}

void GameKit::workerLoop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;  // stopping with nothing left
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        busy_ = true;
        lock.unlock();
        task();
        lock.lock();
        busy_ = false;
        ++completed_;
        idle_.notify_all();
    }
}

void GameKit::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

int GameKit::completedRequests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return completed_;
}

void GameKit::failNext(const std::string& operation, const std::string& description)
{
    std::lock_guard<std::mutex> lock(mutex_);
    failures_[operation] = description;
}

bool GameKit::isAuthenticated() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return authenticated_;
}

Text GameKit::alias() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return local_.alias;
}

Text GameKit::playerID() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return local_.playerID;
}

bool GameKit::isUnderage() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return underage_;
}

void GameKit::authenticate(std::function<void(Error)> completion)
{
    post("authenticate", [this, completion](Error error) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!error && !canAuthenticate_) error = "The requested operation could not be completed because local player has not been authenticated.";
            authenticated_ = !error;
        }
        completion(error);
    });
}

void GameKit::loadFriends(std::function<void(std::optional<std::vector<std::string>>, Error)> completion)
{
    post("loadFriends", [this, completion](Error error) {
        if (error) return completion(std::nullopt, error);
        std::vector<std::string> ids;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const Player& p : players_)
                if (p.isFriend && p.playerID) ids.push_back(*p.playerID);
        }
        completion(ids, std::nullopt);
    });
}

void GameKit::loadPhoto(const std::string& playerID, std::function<void(std::optional<Image>, Error)> completion)
{
    post("loadPhoto", [this, playerID, completion](Error error) {
        std::optional<Image> photo;
        if (!error) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (local_.playerID == playerID) photo = local_.photo;
            for (const Player& p : players_)
                if (p.playerID == playerID) photo = p.photo;
        }
        completion(photo, error);
    });
}

void GameKit::loadPlayers(const std::vector<std::string>& playerIDs,
                          std::function<void(std::optional<std::vector<Player>>, Error)> completion)
{
    post("loadPlayers", [this, playerIDs, completion](Error error) {
        if (error) return completion(std::nullopt, error);
        std::vector<Player> found;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const std::string& id : playerIDs)
                for (const Player& p : players_)
                    if (p.playerID == id) found.push_back(p);
        }
        completion(found, std::nullopt);
    });
}

std::vector<Achievement>& GameKit::localAchievements()
{
    return achievements_[local_.playerID.value_or("")];
}

void GameKit::loadAchievements(std::function<void(std::vector<Achievement>, Error)> completion)
{
    post("loadAchievements", [this, completion](Error error) {
        std::vector<Achievement> list;
        if (!error) {
            std::lock_guard<std::mutex> lock(mutex_);
            list = localAchievements();
        }
        completion(list, error);
    });
}

void GameKit::reportAchievement(const Achievement& achievement, std::function<void(Error)> completion)
{
    post("reportAchievement", [this, achievement, completion](Error error) {
        if (!error) {
            std::lock_guard<std::mutex> lock(mutex_);
            std::vector<Achievement>& list = localAchievements();
            auto found = std::find_if(list.begin(), list.end(),
                                      [&](const Achievement& a) { return a.identifier == achievement.identifier; });
            if (found == list.end()) found = list.insert(list.end(), achievement);
            found->percentComplete = achievement.percentComplete;
            found->lastReportedDate = int64_t(Now());
            save();
        }
        completion(error);
    });
}

void GameKit::resetAchievements(std::function<void(Error)> completion)
{
    post("resetAchievements", [this, completion](Error error) {
        if (!error) {
            std::lock_guard<std::mutex> lock(mutex_);
            localAchievements().clear();
            save();
        }
        completion(error);
    });
}

void GameKit::loadAchievementDescriptions(std::function<void(std::vector<AchievementDescription>, Error)> completion)
{
    post("loadAchievementDescriptions", [this, completion](Error error) {
        std::vector<AchievementDescription> list;
        if (!error) {
            std::lock_guard<std::mutex> lock(mutex_);
            list = descriptions_;
        }
        completion(list, error);
    });
}

void GameKit::loadDescriptionImage(const std::string& identifier,
                                   std::function<void(std::optional<Image>, Error)> completion)
{
    post("loadDescriptionImage", [this, identifier, completion](Error error) {
        std::optional<Image> image;
        if (!error) {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const AchievementDescription& d : descriptions_)
                if (d.identifier == identifier) image = d.image;
        }
        completion(image, error);
    });
}

void GameKit::reportScore(const Score& score, std::function<void(Error)> completion)
{
    post("reportScore", [this, score, completion](Error error) {
        if (!error) {
            std::lock_guard<std::mutex> lock(mutex_);
            Score stored = score;
            stored.playerID = local_.playerID;
            stored.date = Now();
            scores_.push_back(stored);
            save();
        }
        completion(error);
    });
}

void GameKit::loadScores(const std::shared_ptr<Leaderboard>& leaderboard,
                         std::function<void(const Leaderboard&, Error)> completion)
{
    leaderboard->loading_ = true;
    post("loadScores", [this, leaderboard, completion](Error error) {
        LeaderboardResult result;
        if (!error) {
            std::lock_guard<std::mutex> lock(mutex_);
            const LeaderboardQuery& q = leaderboard->query;
            std::vector<Score> board;
            for (const Score& s : scores_)
                if (s.category == q.category && (!q.playerIDs || std::count(q.playerIDs->begin(), q.playerIDs->end(),
                                                                           s.playerID.value_or("")) != 0))
                    board.push_back(s);
            std::stable_sort(board.begin(), board.end(), [](const Score& a, const Score& b) { return a.value > b.value; });
            for (size_t i = 0; i < board.size(); ++i) {
                board[i].rank = int(i) + 1;
                board[i].formattedValue = std::to_string(board[i].value);
                if (board[i].playerID == local_.playerID && !result.localPlayerScore) result.localPlayerScore = board[i];
            }
            result.maxRange = uint32_t(board.size());
            const size_t first = size_t(std::max(q.rangeStart, 1) - 1);
            for (size_t i = first; i < board.size() && i < first + size_t(std::max(q.rangeLength, 0)); ++i)
                result.scores.push_back(board[i]);
            auto title = titles_.find(q.category.value_or(""));
            if (title != titles_.end()) result.title = title->second;
        }
        leaderboard->result_ = result;
        leaderboard->loading_ = false;
        completion(*leaderboard, error);
    });
}

void GameKit::setLocalPlayer(const Player& player, bool canAuthenticate, bool underage)
{
    std::lock_guard<std::mutex> lock(mutex_);
    local_ = player;
    canAuthenticate_ = canAuthenticate;
    underage_ = underage;
    authenticated_ = false;
    save();
}

void GameKit::addPlayer(const Player& player)
{
    std::lock_guard<std::mutex> lock(mutex_);
    players_.push_back(player);
    save();
}

void GameKit::addDescription(const AchievementDescription& description)
{
    std::lock_guard<std::mutex> lock(mutex_);
    descriptions_.push_back(description);
    save();
}

void GameKit::setLeaderboardTitle(const std::string& category, const std::string& title)
{
    std::lock_guard<std::mutex> lock(mutex_);
    titles_[category] = title;
    save();
}

// One record a line, tab-separated, nil texts as "\N":
//   L id alias canAuthenticate underage photoWidth photoHeight
//   P id alias isFriend photoWidth photoHeight
//   A playerID identifier percent date hidden
//   D identifier title achieved unachieved hidden points imageWidth imageHeight
//   S category playerID value date
//   T category title
void GameKit::save() const
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(storePath()).parent_path(), ignored);
    std::ofstream out(storePath(), std::ios::trunc);
    auto photo = [](const std::optional<Image>& image) {
        return image ? std::to_string(image->width) + "\t" + std::to_string(image->height) : std::string("0\t0");
    };
    out << "L\t" << Field(local_.playerID) << '\t' << Field(local_.alias) << '\t' << canAuthenticate_ << '\t'
        << underage_ << '\t' << photo(local_.photo) << '\n';
    for (const Player& p : players_)
        out << "P\t" << Field(p.playerID) << '\t' << Field(p.alias) << '\t' << p.isFriend << '\t' << photo(p.photo) << '\n';
    for (const auto& [player, list] : achievements_)
        for (const Achievement& a : list)
            out << "A\t" << player << '\t' << Field(a.identifier) << '\t' << a.percentComplete << '\t'
                << a.lastReportedDate << '\t' << a.hidden << '\n';
    for (const AchievementDescription& d : descriptions_)
        out << "D\t" << Field(d.identifier) << '\t' << Field(d.title) << '\t' << Field(d.achievedDescription) << '\t'
            << Field(d.unachievedDescription) << '\t' << d.hidden << '\t' << d.maximumPoints << '\t' << photo(d.image)
            << '\n';
    for (const Score& s : scores_)
        out << "S\t" << Field(s.category) << '\t' << Field(s.playerID) << '\t' << s.value << '\t' << s.date << '\n';
    for (const auto& [category, title] : titles_) out << "T\t" << Field(category) << '\t' << Field(title) << '\n';
    if (!out) std::fprintf(stderr, "GameKit: cannot write %s\n", storePath().c_str());
}

void GameKit::load()
{
    std::ifstream in(storePath());
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Split(line);
        auto number = [&](size_t i) { return i < f.size() ? std::strtod(f[i].c_str(), nullptr) : 0.0; };
        auto text = [&](size_t i) { return i < f.size() ? ReadText(f[i]) : std::nullopt; };
        if (f.empty()) continue;
        if (f[0] == "L" && f.size() >= 7) {
            local_ = Player{text(2), text(1), false, ImageOfSize(number(5), number(6))};
            canAuthenticate_ = number(3) != 0;
            underage_ = number(4) != 0;
        } else if (f[0] == "P" && f.size() >= 6) {
            players_.push_back(Player{text(2), text(1), number(3) != 0, ImageOfSize(number(4), number(5))});
        } else if (f[0] == "A" && f.size() >= 6) {
            achievements_[f[1]].push_back(Achievement{f[2], number(3), number(5) != 0, int64_t(number(4)), false});
        } else if (f[0] == "D" && f.size() >= 9) {
            descriptions_.push_back(AchievementDescription{f[1], text(2), text(3), text(4), number(5) != 0,
                                                           int(number(6)), ImageOfSize(number(7), number(8))});
        } else if (f[0] == "S" && f.size() >= 5) {
            scores_.push_back(Score{text(1), int64_t(std::strtoll(f[3].c_str(), nullptr, 10)), number(4), {}, text(2), 0});
        } else if (f[0] == "T" && f.size() >= 3) {
            titles_[f[1]] = f[2];
        }
    }
}

}  // namespace gamekit
