// Building the board: piece images, the three layers, the saved progress, the tray.
#include "game/board/GameCtrl.h"

#include <algorithm>
#include <string>

#include "framework/boot/GI.h"
#include "game/board/BoardCash.h"
#include "game/board/BoardDrag.h"
#include "game/board/BoardHints.h"
#include "game/board/BoardUtil.h"
#include "game/board/BoardWin.h"
#include "game/board/GirdItem.h"
#include "game/board/PieceCutter.h"
#include "game/data/DataManager.h"
#include "game/ports/CashPort.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/render/Mask.h"
#include "platform/ui/resources/Resources.h"
#include "platform/ui/render/Screen.h"
#include "platform/ui/widgets/ScrollRect.h"
#include "platform/ui/widgets/Text.h"
#include "services/GameUtility.h"
#include "framework/ports/ISpriteManager.h"
#include "framework/ports/IUIManager.h"
#include "services/PrefabConfig.h"

using engine::GameObject;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

namespace board {
namespace {
const engine::Color kOutlineColor{0, 0, 0, 0.16470589f};
}  // namespace
}  // namespace board

// ---- call-ins ----

void GameCtrl::Awake() {
    // The values follow the member order of BoardTray::Parts: content, slot template, canvas,
    // owner, pitch. Binding comes before the parts are added, so they find a usable tray when they
    // wake.
    tray_.Bind({ScrollTransform, ScrollChildObj, CanvasT, gameObject(), ScrollChildWidth});
    // The parts wake at once and find this controller's fields bound; the pieces made below
    // reach them through it.
    drag_ = gameObject()->AddComponent<BoardDrag>();
    hints_ = gameObject()->AddComponent<BoardHints>();
    cash_ = gameObject()->AddComponent<BoardCash>();
    win_ = gameObject()->AddComponent<BoardWin>();
    // One pointer at a time: the engine's input has no multi-touch.
    GameCanvasTweem();
    // The picture must be loaded before OninitImage, which cuts every piece out of MainPicture.
    LoadCurImage();
    OninitImage();
    // The state stays at GS_Tween while the pieces are handed out. DistributeItem ends it with
    // GS_Play, except on the very first picture, where the help panel is opened instead.
    DataManager::Instance().gameStatu = GameStaus::GS_Tween;
}

// The build runs on this board: it stops when the board goes.
void GameCtrl::Start() { StartCoroutine(DistributeItem()); }

// Shadows are matched to the pieces every frame, so code that moves, fixes or hides a piece does
// not have to update them.
void GameCtrl::Update() { SyncLiftShadows(); }

namespace {
// Two stacked tinted copies of the piece's shape, the wider one fainter: a soft edge without a blur.
constexpr Vec2 kShadowOffset{10, -14};
// For an unscaled, unrotated piece the core ends up at (10 - 4, -14 + 5) = (6, -9) from the piece,
// closer to it than the outer copy.
constexpr Vec2 kShadowCoreOffset{-4, 5};  // the core, relative to the outer copy
constexpr engine::Color kShadowColor{0, 0, 0, 0.16f};
// Under ordinary alpha blending, the area covered by both copies darkens by 1 - 0.84 * 0.8, about
// 0.33, against 0.16 where only the outer one shows.
constexpr engine::Color kShadowCoreColor{0, 0, 0, 0.2f};

// Copies everything that shapes the rect except its position, which the caller sets with the
// shadow's offset added.
void CopyShape(const engine::Transform& from, engine::Transform& to) {
    to.SetIsRect(true);
    to.SetAnchorMin(from.anchorMin());
    to.SetAnchorMax(from.anchorMax());
    to.SetPivot(from.pivot());
    to.SetSizeDelta(from.sizeDelta());
    to.SetLocalScale(from.localScale());
    to.SetLocalRotationZ(from.localRotationZ());
}
}  // namespace

// Shadows of pieces that are no longer loose stay in the map but inactive, so finding an entry is
// not enough: an inactive one counts as no shadow.
engine::GameObject* GameCtrl::liftShadow(GirdCell cell) const {
    auto it = shadows_.find(cell);
    return it != shadows_.end() && it->second && it->second->activeSelf() ? it->second.get() : nullptr;
}

void GameCtrl::SyncLiftShadows() {
    if (!ChildParent) return;
    // The layer is made on first use. Its zero size, centred anchors, zero position and the
    // parent's pivot let a piece's local position be used for its shadow without conversion.
    if (!shadowLayer_) {
        shadowLayer_ = GameObject::Create("LiftShadows", ChildParent.get());
        engine::Transform& t = shadowLayer_->transform();
        t.SetIsRect(true);
        t.SetAnchorMin({0.5f, 0.5f});
        t.SetAnchorMax({0.5f, 0.5f});
        t.SetPivot(ChildParent->transform().pivot());
        t.SetSizeDelta({0, 0});
        t.SetLocalPosition({0, 0, 0});
    }
    // Fixed pieces go to the back, loose ones to the front: the layer sits between the two, so a
    // loose piece's shadow falls on the placed picture but never on another loose piece.
    engine::Transform* layer = &ChildParent->transform();
    // Counts the children in front of the first loose piece, leaving out the layer itself, since
    // moving it does not change the order of the others. With the order fixed, loose, layer the
    // count is 1, and the layer moves from index 2 to 1.
    int before = 0;
    for (const auto& child : ChildParent->children()) {
        if (child.get() == shadowLayer_.get()) continue;
        const GirdItem* item = child->GetComponent<GirdItem>();
        if (item && model_.InGrid(item->curPos) && model_.status(item->curPos) == GirdStatus::GS_Move) break;
        ++before;
    }
    // The index is written only when it differs, so a settled board is not reordered every frame.
    if (shadowLayer_->transform().GetSiblingIndex() != before) shadowLayer_->transform().SetSiblingIndex(before);
    for (int y = 0; y < Rows(); ++y)
        for (int x = 0; x < Columns(); ++x) {
            const GirdCell cell{x, y};
            GameObject* piece = Piece(cell);
            // A piece casts a shadow only while it is visible, lies directly on the board layer
            // and is in GS_Move. Pieces in tray slots have another parent and get none.
            const bool loose = piece && piece->activeInHierarchy() && !piece->destroyPending() &&
                               piece->transform().parent() == layer && model_.InGrid(cell) &&
                               model_.status(cell) == GirdStatus::GS_Move;
            auto it = shadows_.find(cell);
            if (!loose) {
                // The shadow is hidden, not destroyed, so the same objects serve again if the
                // piece becomes loose once more.
                if (it != shadows_.end() && it->second && it->second->activeSelf()) it->second->SetActive(false);
                continue;
            }
            const auto* image = piece->GetComponent<engine::Image>();
            // Built when a cell first needs a shadow, or again when the stored object is gone.
            // insert_or_assign below covers both cases, where a plain insert would keep the dead
            // entry.
            if (it == shadows_.end() || !it->second) {
                GameObject* outer = GameObject::Create(piece->name() + "Shadow", shadowLayer_.get());
                auto* o = outer->AddComponent<engine::Image>();
                o->color = kShadowColor;
                // Neither copy may take pointer hits, or it would block the pieces and controls
                // beneath it.
                o->raycastTarget = false;
                GameObject* core = GameObject::Create("Core", outer);
                auto* c = core->AddComponent<engine::Image>();
                c->color = kShadowCoreColor;
                c->raycastTarget = false;
                it = shadows_.insert_or_assign(cell, outer).first;
            }
            GameObject* outer = it->second.get();
            if (!outer->activeSelf()) outer->SetActive(true);
            CopyShape(piece->transform(), outer->transform());
            // A piece at (100, 200) puts its outer shadow at (110, 186).
            outer->transform().SetLocalPosition(piece->transform().localPosition() + Vec3(kShadowOffset));
            // Child 0 is the core created together with the outer copy, so nothing may be inserted
            // before it.
            engine::Transform* core = outer->transform().GetChild(0);
            core->SetIsRect(true);
            core->SetAnchorMin({0.5f, 0.5f});
            core->SetAnchorMax({0.5f, 0.5f});
            // Scale and rotation reach the core through its parent, the outer copy. Setting them
            // here as well would apply them twice.
            core->SetPivot(piece->transform().pivot());
            core->SetSizeDelta(piece->transform().sizeDelta());
            core->SetLocalPosition(Vec3(kShadowCoreOffset));
            // The sprite, type and aspect setting are copied only when the sprite differs, so a
            // changed type or aspect setting alone is not picked up.
            for (GameObject* g : {outer, core->gameObject()})
                if (auto* im = g->GetComponent<engine::Image>(); im && image && im->sprite != image->sprite) {
                    im->sprite = image->sprite;
                    im->type = image->type;
                    im->preserveAspect = image->preserveAspect;
                }
        }
}

// These four dereference parts that Awake adds, so they must not be called before the parts exist.
BoardDrag& GameCtrl::drag() const { return *drag_.get(); }
BoardHints& GameCtrl::hints() const { return *hints_.get(); }
BoardCash& GameCtrl::cash() const { return *cash_.get(); }
BoardWin& GameCtrl::win() const { return *win_.get(); }

// ---- lookups ----

GameObject* GameCtrl::Piece(GirdCell cell) const {
    // The array is checked as well as the grid because it is filled separately from the model. The
    // casts to size_t rely on InGrid to turn away negative coordinates.
    if (!InGrid(cell) || cell.x >= static_cast<int>(girdArray.size()) ||
        cell.y >= static_cast<int>(girdArray[static_cast<size_t>(cell.x)].size()))
        return nullptr;
    // The first index is the column, the second the row. The result is null for a cell the
    // template had no piece for.
    return girdArray[static_cast<size_t>(cell.x)][static_cast<size_t>(cell.y)].get();
}

GirdItem* GameCtrl::Item(GirdCell cell) const { return Item(Piece(cell)); }

GirdItem* GameCtrl::Item(GameObject* piece) const { return piece ? piece->GetComponent<GirdItem>() : nullptr; }

int GameCtrl::SlotCount() const { return tray_.SlotCount(); }

engine::ScrollRect* GameCtrl::TrayScroll() const { return tray_.Scroll(); }

void GameCtrl::SetStatus(GirdCell cell, GirdStatus status) {
    if (model_.InGrid(cell)) model_.SetStatus(cell, status);
}

void GameCtrl::SetType(GirdCell cell, GirdType type) {
    if (model_.InGrid(cell)) model_.SetKind(cell, type);
}

// Copies the screen objects' places into the model, and only for loose pieces. Pieces in the tray
// or at home are passed over, so their local positions never reach the model.
void GameCtrl::TakePositions(const PieceList& pieces) {
    for (const auto& m : pieces)
        if (const GirdItem* item = Item(m.get());
            item && model_.InGrid(item->curPos) && model_.status(item->curPos) == GirdStatus::GS_Move)
            model_.SetPosition(item->curPos, m->transform().localPosition());
}

void GameCtrl::SaveProgress() { DataManager::Instance().SaveProgress(model_.WriteProgress()); }

// Entries without a GirdItem are dropped, so the result can be shorter than the list and its
// indexes need not match. PiecesOf does the same for cells without a piece.
BoardModel::Cells GameCtrl::CellsOf(const PieceList& list) const {
    BoardModel::Cells cells;
    for (const auto& m : list)
        if (const GirdItem* item = Item(m.get())) cells.push_back(item->curPos);
    return cells;
}

GameCtrl::PieceList GameCtrl::PiecesOf(const BoardModel::Cells& cells) const {
    PieceList list;
    for (const GirdCell& c : cells)
        if (GameObject* piece = Piece(c)) list.push_back(piece);
    return list;
}

// A cell in no group gives an empty list, not a list of one. Callers that want the single piece
// use GroupOrSelf.
GameCtrl::PieceList GameCtrl::GetListInAll(GirdCell cell) const {
    const int i = model_.GroupIndex(cell);
    return i >= 0 ? PiecesOf(model_.groups()[static_cast<size_t>(i)]) : PieceList{};
}

GameCtrl::PieceList GameCtrl::GroupOrSelf(GirdCell cell) const {
    PieceList list = GetListInAll(cell);
    if (list.empty())
        if (GameObject* piece = Piece(cell)) list.push_back(piece);
    return list;
}

// ---- build steps ----

void GameCtrl::GameCanvasTweem() {
    // Fades out an overlay left from the previous scene. A scene reached without one has nothing
    // to do here.
    GameObject* overlay = GameObject::FindWithTag("StartLoadTween");
    if (!overlay) return;
    Ref<GameObject> keep(overlay);
    if (overlay->transform().childCount() == 0) {
        GameObject::Destroy(overlay);
        return;
    }
    engine::Transform* cover = overlay->transform().GetChild(0);
    // The first two children of the cover are hidden at once, so only the cover itself is left to
    // fade. BoardWin::ToNextLevel switches on the same two on its own overlay.
    for (int i = 0; i < cover->childCount() && i < 2; ++i) cover->GetChild(i)->gameObject()->SetActive(false);
    auto* image = cover->gameObject()->GetComponent<engine::Graphic>();
    if (!image) {
        GameObject::Destroy(overlay);
        return;
    }
    // The overlay is destroyed only after it has become fully transparent. The Ref covers the case
    // where it is already gone by then.
    engine::Tweens::Color(overlay, *image, {1, 1, 1, 0}, 0.5f).OnComplete([keep] {
        if (keep) GameObject::Destroy(keep.get());
    });
}

void GameCtrl::LoadCurImage() {
    // Picture 7 is looked up as "Tu/7".
    const std::string path = "Tu/" + std::to_string(DataManager::Instance().curImageIndex);
    ISpriteManager* sprites = GI::Sprite();
    std::shared_ptr<engine::Sprite> sprite = sprites ? sprites->GetSourceSprite(path) : nullptr;
    // A missing picture does not stop the build: MainPicture stays null, GiveObjImage returns
    // early and the pieces can still be placed.
    if (!sprite || !sprite->texture()) {
        engine::Log::Error("找不到对应图片");
        engine::Log::Warning("GameCtrl: no picture " + path + "; the pieces keep their plain shapes");
        MainPicture = nullptr;
        return;
    }
    MainPicture = sprite->texture();
}

// The position decides which part of the picture the piece shows, so it must be the piece's place
// in the template. Call this before the piece is moved to its waiting spot.
void GameCtrl::GiveObjImage(GameObject* piece, Vec3 position) {
    if (!MainPicture || !piece) return;  // a missing picture was logged when it was loaded
    auto* image = piece->GetComponent<engine::Image>();
    if (!image || !image->sprite || !image->sprite->texture()) {
        engine::Log::Warning("GameCtrl: piece " + piece->name() + " has no shape sprite; it stays uncut");
        return;
    }
    const std::shared_ptr<engine::Sprite> shape = image->sprite;
    // The shapes are the same textures board after board: their masks are made once.
    auto texture = PieceCutter::Cut(*MainPicture, shape->texture(), position.xy(),
                                    {static_cast<float>(maxSizeX), static_cast<float>(maxSizeY)});
    texture->SetName(shape->name());
    auto sprite = engine::Sprite::Create(texture, Vec2{0, 0});
    sprite->SetName(shape->name());
    // The shadow and the tray slot build their names from this one, so they carry the shape's name
    // too.
    piece->SetName(shape->name());
    image->sprite = sprite;
}

void GameCtrl::OninitImage() {
    const int cols = Columns(), rows = Rows();
    // Sized before the template is loaded, so after a failed load Piece finds empty entries
    // instead of reading past the end.
    girdArray.assign(static_cast<size_t>(std::max(cols, 0)),
                     std::vector<Ref<GameObject>>(static_cast<size_t>(std::max(rows, 0))));
    ChildParent = jigsawPrefab.Instantiate(gameObject());
    if (!ChildParent) {
        engine::Log::Error("GameCtrl: the piece template \"" + jigsawPrefab.path + "\" did not load; no board");
        return;
    }
    engine::Transform& layer = ChildParent->transform();
    // The build goes on after this error. Cells without a child keep a null piece, and the later
    // steps skip them.
    if (layer.childCount() < cols * rows) {
        engine::Log::Error("GameCtrl: the piece template has " + std::to_string(layer.childCount()) + " pieces, not " +
                           std::to_string(cols * rows));
    }
    // Pieces wait half a screen above the board's centre until they are handed out.
    const engine::Canvas* canvas = engine::Canvas::RootCanvasOf(gameObject());
    const float halfScreen = (canvas ? canvas->size().y : static_cast<float>(engine::Screen::height())) * 0.5f;
    // The layer's own offset is taken off because pieces are placed in its coordinates: with half
    // a screen of 960 and the layer at y = 100, they wait at local y = 860.
    const Vec3 waiting = Vec3{0, halfScreen, 0} - layer.localPosition();
    // The rules see the homes of the template (missing pieces at the origin).
    std::vector<Vec3> homes(static_cast<size_t>(std::max(cols * rows, 0)));
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            // Children run row by row: with 4 columns, child 6 is x = 2, y = 1. Saved progress,
            // outlines and markers use the same order.
            const int index = y * cols + x;
            if (index >= layer.childCount()) continue;
            GameObject* piece = layer.GetChild(index)->gameObject();
            auto* item = piece->AddComponent<GirdItem>();
            // The cut and the home below both read the piece's template position, so they must
            // come before SetLocalPosition moves it away.
            GiveObjImage(piece, piece->transform().localPosition());
            item->SetAwakePos(gameObject(), {x, y});
            homes[static_cast<size_t>(index)] = Vec3(piece->transform().anchoredPosition());
            piece->SetActive(false);
            piece->transform().SetLocalPosition(waiting);
            girdArray[static_cast<size_t>(x)][static_cast<size_t>(y)] = piece;
        }
    }
    model_ = BoardModel(cols, rows, std::move(homes), {static_cast<float>(maxSizeX), static_cast<float>(maxSizeY)});
    // The model was replaced as a whole just above, so a distance set earlier would be lost.
    model_.SetJoinDistance(distance);

    if (ShowModelParent) {
        GameObject* outlines = jigsawPrefab.Instantiate(ShowModelParent.get());
        engine::MaterialPtr material = engine::Resources::LoadMaterial(board::kOutlineMaterial);
        for (int i = 0; outlines && i < outlines->transform().childCount() && i < cols * rows; ++i) {
            GameObject* outline = outlines->transform().GetChild(i)->gameObject();
            outline->SetActive(false);
            if (auto* image = outline->GetComponent<engine::Image>()) {
                image->material = nullptr;
                image->color = board::kOutlineColor;
                image->material = material;
                image->raycastTarget = false;
            }
            // The outline's place is also the target for pieces already home in DistributeItem, so
            // the template's children must keep the order of the cells.
            modelDic[{i % cols, i / cols}] = outline;
        }
    }
    if (ShowPPParent) {
        GameObject* markers = engine::Instantiate(board::kMarkerTemplate, ShowPPParent.get());
        for (int i = 0; markers && i < markers->transform().childCount() && i < cols * rows; ++i) {
            GameObject* marker = markers->transform().GetChild(i)->gameObject();
            // Markers stay hidden until DistributeIcons finds a mark for their cell.
            marker->SetActive(false);
            PPDic[{i % cols, i / cols}] = marker;
        }
    }
}

// Hands the pieces out over several frames: checks the stored progress, moves finished pieces home
// one by one, drops the rest into the tray, then lets the icons fly in and opens the board for
// play. distributed_ turns true only at the very end.
engine::Routine GameCtrl::DistributeItem() {
    const int cols = Columns(), rows = Rows();
    const size_t cellCount = static_cast<size_t>(std::max(cols * rows, 0));
    {
        DataManager& data = DataManager::Instance();
        std::string stored;
        // The store holds numbers while the model reads digits, so 0, 1, 2 becomes "012".
        for (int32_t v : data.GetImageProgress(data.curImageIndex)) stored += static_cast<char>('0' + v);
        if (const ProgressRead read = BoardModel::CheckProgress(stored, cols * rows); !read) {
            // The picture list opens a picture before loading the board; a board reached another
            // way (or over a string the store refused) opens it here, as the list would.
            engine::Log::Warning("GameCtrl: picture " + std::to_string(data.curImageIndex) + " has no progress yet (" +
                                 read.message + "); opening it");
            data.GenNewData(data.curImageIndex);
        }
    }
    std::vector<int32_t> progress = DataManager::Instance().GetImageProgress(DataManager::Instance().curImageIndex);
    // Progress of the wrong length is replaced by zeros, which sends every piece to the tray and
    // keeps the indexing below in range.
    if (progress.size() != cellCount) progress.assign(cellCount, 0);

    // The model reads the whole string; with the cash layer closed the marks are kept for the
    // store but carry no icons.
    const bool cashOpen = CashPort::Get().IsOpen();
    cash().ShowKeyBarAtStart();
    {
        std::string stored;
        // Built again rather than reused, because GenNewData may have changed the stored progress
        // since the check.
        for (int32_t v : progress) stored += static_cast<char>('0' + v);
        if (const ProgressRead read = model_.ReadProgress(stored, cashOpen); !read)
            engine::Log::Error("GameCtrl: the progress of picture " +
                               std::to_string(DataManager::Instance().curImageIndex) + " is unreadable (" +
                               read.message + ")");
    }
    std::vector<GirdCell> trayCells;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            const GirdCell cell{x, y};
            GameObject* piece = Piece(cell);
            GirdItem* item = Item(piece);
            if (!item) continue;
            piece->SetActive(true);
            // Brings the pieces into cell order, which also puts them in front of the shadow
            // layer. SyncLiftShadows moves that layer back to its place.
            piece->transform().SetAsLastSibling();
            const int32_t value = progress[static_cast<size_t>(y * cols + x)];
            // Only 1 means the piece is home. Any other value, the cash marks 2 and 3 included,
            // leaves it to be placed from the tray.
            if (value == 1) {
                auto outline = modelDic.find(cell);
                const Vec3 home = outline != modelDic.end() && outline->second
                                      ? outline->second->transform().localPosition()
                                      : model_.home(cell);
                engine::Tweens::LocalMove(this, piece->transform(), home, 0.05f);
                // The wait matches the length of the move, so pieces land one after another: 20
                // finished pieces take about a second.
                co_await engine::WaitSeconds(0.05);
            } else {
                piece->SetActive(false);
                trayCells.push_back(cell);
            }
        }
    }
    // Runs after the loop, because the tray shuffles its cells and needs the complete list.
    ScrollChildStartTween(trayCells);
    co_await engine::WaitSeconds(0.5);

    // The status is asked for again, so a cash layer that opened or closed during the waits is
    // taken as it is now.
    if (CashPort::Get().IsOpen()) {
        engine::CoroutineHandle icons = StartCoroutine(DistributeIcons(progress));
        // The rest waits until the icons have landed. An empty handle means there is nothing to
        // wait for.
        if (icons) co_await icons;
    }
    co_await engine::WaitSeconds(0.2);

    cash().ShowBoxKeyImage();
    DataManager& data = DataManager::Instance();
    if (data.IsFirst != 0) {
        // A picture saved with every piece home has no move left that could trigger the win, so it
        // is checked here.
        if (win().GameWillWin()) {
            engine::Log::Warning("流程异常");
            win().GameWin();
        }
        data.gameStatu = GameStaus::GS_Play;
    } else {
        // The very first picture: the first-help panel hands the board over when it closes.
        ISpriteManager* sprites = GI::Sprite();
        auto sprite = sprites ? sprites->GetSourceSprite("Tu/" + std::to_string(data.curImageIndex)) : nullptr;
        if (IUIManager* ui = GI::UIMgr())
            ui->Create(GameUtility::LoadPrefab(PrefabConfig::ShowFirstHelp), std::any(sprite), PanelMaskMode::None);
        data.HadHelp();
    }
    // Set on both paths, so on the first picture it is true while the help panel may still be
    // open.
    distributed_ = true;
}

// The progress is taken by value: the coroutine is suspended between icons and must not depend on
// the caller's vector.
engine::Routine GameCtrl::DistributeIcons(std::vector<int32_t> progress) {
    if (!ChildParent) co_return;
    // Where the counters are, seen from the board layer (icons fly from there onto their cells).
    const Vec2 p1 = PPIcon ? board::WorldToLocalInRect(PPIcon->transform().position(), ChildParent.get()) : Vec2{};
    const Vec2 p2 = AMIcon ? board::WorldToLocalInRect(AMIcon->transform().position(), ChildParent.get()) : Vec2{};
    const int cols = Columns();
    for (size_t i = 0; i < progress.size(); ++i) {
        const int32_t value = progress[i];
        if (value != 2 && value != 3) continue;
        // The index becomes a cell again: with 4 columns, entry 6 is {2, 1}.
        auto it = PPDic.find({static_cast<int>(i) % cols, static_cast<int>(i) / cols});
        if (it == PPDic.end() || !it->second) continue;
        GameObject* marker = it->second.get();
        auto* markerImage = marker->GetComponent<engine::Graphic>();
        marker->SetActive(true);
        // The marker is active, so its icon can show, but transparent until the icon arrives.
        if (markerImage) markerImage->color = {1, 1, 1, 0};
        GameObject* icon = board::InstantiateOptional(value == 2 ? board::kPPIconTemplate : board::kAMIconTemplate, marker);
        if (icon) {
            icon->SetName(value == 2 ? "pp" : "am");
            // The icon is a child of the marker, so its start is taken relative to it: a counter
            // at (-300, 800) and a marker at (100, 200) give (-400, 600). The flight then ends at
            // the marker's own origin.
            const Vec3 from = Vec3(value == 2 ? p1 : p2) - marker->transform().localPosition();
            icon->transform().SetLocalPosition({from.x, from.y, 0});
            Ref<engine::Graphic> shown(markerImage);
            engine::Tweens::LocalMove(this, icon->transform(), {0, 0, 0}, 0.1f).OnComplete([shown] {
                if (shown) shown->color = {1, 1, 1, 1};
            });
        } else if (markerImage) {
            // With no icon there is no landing to wait for, so the marker shows at once.
            markerImage->color = {1, 1, 1, 1};
        }
        co_await engine::WaitSeconds(0.1);
    }
    // One check here replaces a failed attempt for every marker in the loop below.
    if (!board::HasTemplate(board::kSparkTemplate)) {
        board::InstantiateOptional(board::kSparkTemplate, nullptr);  // logs the missing sparkle once
        co_return;
    }
    // Goes over the markers of all cells, not only those with a mark. On a hidden marker the
    // sparkle stays unseen with its parent.
    for (auto& [cell, marker] : PPDic) {
        if (!marker) continue;
        GameObject* spark = engine::Instantiate(board::kSparkTemplate, marker.get());
        if (!spark) continue;
        // The sparkle is clipped to its marker.
        if (!marker->GetComponent<engine::Mask>()) marker->AddComponent<engine::Mask>();
        spark->SetActive(true);
        spark->SendMessage("WaitTime");
    }
}

void GameCtrl::RandList(std::vector<GirdCell>& cells) {
    const int n = static_cast<int>(cells.size());
    // The shuffle only swaps entries, so each cell stays in the list exactly once, and an empty
    // list is left as it is.
    for (int i = 0; i < n; ++i) {
        const int r = GameUtility::RandomRange(0, n);
        std::swap(cells[static_cast<size_t>(i)], cells[static_cast<size_t>(r)]);
    }
}

GameObject* GameCtrl::NewSlot() { return tray_.NewSlot(); }

// The cells come by value because they are shuffled here. Each piece gets a slot of its own, and
// the slots then bounce in together.
void GameCtrl::ScrollChildStartTween(std::vector<GirdCell> cells) {
    if (!ScrollTransform) {
        engine::Log::Error("GameCtrl: no tray (ScrollTransform); the pieces stay hidden");
        return;
    }
    RandList(cells);
    for (const GirdCell& cell : cells) {
        GameObject* piece = Piece(cell);
        GirdItem* item = Item(piece);
        if (!item) continue;
        GameObject* slot = NewSlot();
        piece->SetActive(true);
        slot->SetName(piece->name() + "Parent");
        // The false keeps the piece's local values instead of its place on screen. The next line
        // then puts it at the slot's origin.
        piece->transform().SetParent(&slot->transform(), false);
        piece->transform().SetAnchoredPosition({0, 0});
        // The state is set as the piece enters its slot, so the model and the tray agree before
        // anything can be dragged.
        SetStatus(cell, GirdStatus::GS_Scroll);
        cash().GenPPIconOrAmIcon(piece, model_.kind(cell));
    }
    ChangeWidthScroll();
    const int n = tray_.SlotCount();
    // Without a canvas the shift is 0, and the slots appear in place without sliding in.
    const float enter = CanvasT ? CanvasT->transform().rect().width : 0.0f;
    for (int k = 0; k < n; ++k) {
        engine::Transform& slot = *tray_.Slot(k);
        // With a pitch of 230 and 4 slots, slot 0 lies at 690 and slot 3 at 0.
        const float x = tray_.SlotX(k, n);
        // Slots start one canvas width to the right of their places: on a canvas 1080 wide, the
        // slot for 690 starts at 1770. All share the same shift and duration, so the spacing holds
        // while they move.
        slot.SetLocalPosition({x + enter, 0, 0});
        engine::Tweens::LocalMove(this, slot, {x, 0, 0}, 0.6f).SetEase(engine::Ease::OutBounce);
    }
}

void GameCtrl::ChangeWidthScroll() { tray_.FitWidth(); }

GameObject* GameCtrl::TakeLeftmostSlot() { return tray_.TakeLeftmost(); }

REGISTER_COMPONENT(GameCtrl, FIELD(ArraySize), FIELD(ScrollTransform), FIELD(ScrollChildObj), FIELD(distance),
                   FIELD(ScrollChildWidth), FIELD(maxSizeX), FIELD(maxSizeY), FIELD(bian), FIELD(jigsawPrefab),
                   FIELD(ShowModelParent), FIELD(ShowPPParent), FIELD(waitTime), FIELD(handPrefab), FIELD(MenuBtn),
                   FIELD(CurImageBtn), FIELD(PPIcon), FIELD(AMIcon), FIELD(PPCtrlT), FIELD(KeyTransform),
                   FIELD(TipBtn), FIELD(CanvasT))
