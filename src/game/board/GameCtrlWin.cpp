// Cash icons during play, the key bar and the end of a picture.
#include "framework/boot/GI.h"
#include "framework/scenes/GameScene.h"
#include "framework/scenes/SceneController.h"
#include "game/board/BoardUtil.h"
#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "game/data/DataManager.h"
#include "game/ports/CashPort.h"
#include "platform/ui/widgets/Image.h"
#include "services/GameUtility.h"
#include "services/IUIManager.h"
#include "services/PrefabConfig.h"

using engine::GameObject;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;


// Tray pieces win over pieces on the board: the model is asked only when no tray piece with type
// GT_None turns up. A result of {-1, -1} means there is no piece to give an icon to, so callers
// must check before using the cell.
GirdCell GameCtrl::GetNextIconPos() const {
    if (SlotCount() > 0) {
        // The leftmost plain piece in the tray.
        float minX = 10000;
        GirdCell found{-1, -1};
        engine::Transform& tray = ScrollTransform->transform();
        for (int k = 0; k < tray.childCount(); ++k) {
            engine::Transform* slot = tray.GetChild(k);
            if (slot->childCount() == 0) continue;
            const GirdItem* item = Item(slot->GetChild(0)->gameObject());
            if (!item || item->curType != GirdType::GT_None) continue;
            if (slot->localPosition().x < minX) {
                minX = slot->localPosition().x;
                found = item->curPos;
            }
        }
        // A negative x is the mark for nothing found; real cells count from 0.
        if (found.x >= 0) return found;
    }
    return model_.FirstLooseWithoutIcon().value_or(GirdCell{-1, -1});
}

void GameCtrl::GenNextPPIcon() {
    DataManager& data = DataManager::Instance();
    if (curSuccCount < data.nextPPCount) return;
    // The piece handlers accept input only in GS_Play, so this locks the board while the icon
    // flies. Each way out of the method has to set GS_Play again.
    data.gameStatu = GameStaus::GS_Tween;
    // The count starts over even when no piece is found below, so the next try comes once it has
    // reached nextPPCount again.
    curSuccCount = 0;
    const GirdCell cell = GetNextIconPos();
    GameObject* piece = Piece(cell);
    GirdItem* item = Item(piece);
    if (!item) {
        data.gameStatu = GameStaus::GS_Play;
        return;
    }
    // The linear index runs row by row: with 6 columns, cell x = 2, y = 3 gives 3 * 6 + 2 = 20.
    // The item check above has to come first, because {-1, -1} would give a negative index.
    data.ItemReplace(cell.y * Columns() + cell.x);
    SetType(cell, GirdType::GT_PP);
    const Vec3 from = PPIcon ? PPIcon->transform().position() : Vec3{};

    // A tray piece gets its own icon. It is created on the piece to learn its final position,
    // moved to the canvas for the flight from PPIcon, and put back on the piece at the end. This
    // flight does not touch gameStatu.
    if (item->itemStatus == GirdStatus::GS_Scroll) {
        GameObject* icon = GenPPIconOrAmIcon(piece, GirdType::GT_PP);
        if (icon && CanvasT) {
            icon->transform().SetParent(&CanvasT->transform(), true);
            const Vec3 target = icon->transform().position();
            icon->transform().SetPosition(from);
            // Icon and piece can both be destroyed during the half second of flight, so the
            // callback holds Refs and tests them instead of using raw pointers.
            Ref<GameObject> flying(icon), home(piece);
            engine::Tweens::Move(this, icon->transform(), target, 0.5f).OnComplete([flying, home] {
                if (flying && home) flying->transform().SetParent(&home->transform(), true);
            });
        }
    }

    // The marker kept for this cell gets a second icon, whatever the piece's status. This flight
    // is the one that unlocks the board.
    auto it = PPDic.find(cell);
    GameObject* marker = it != PPDic.end() ? it->second.get() : nullptr;
    if (marker) marker->SetActive(true);
    GameObject* icon = marker && CanvasT ? board::InstantiateOptional(board::kPPIconTemplate, CanvasT.get()) : nullptr;
    // Without a marker, a canvas or the template there is no flight to wait for, so play resumes
    // at once.
    if (!icon) {
        data.gameStatu = GameStaus::GS_Play;
        return;
    }
    icon->SetName("pp");
    icon->transform().SetPosition(from);
    Ref<GameObject> flying(icon), onto(marker);
    // The icon is the target: should it die on the way, the kill action still hands the board back.
    auto playable = [] { DataManager::Instance().gameStatu = GameStaus::GS_Play; };
    engine::Tweens::Move(this, icon->transform(), marker->transform().position(), 0.5f)
        .OnComplete([flying, onto, playable] {
            if (flying && onto) {
                flying->transform().SetParent(&onto->transform(), true);
                flying->transform().SetAsFirstSibling();
            }
            // Outside the check on purpose: play must resume even if the icon or the marker is
            // gone by now.
            playable();
        })
        .OnKill(playable);
}

void GameCtrl::ShowBoxKeyImage() {
    if (!CashPort::Get().IsOpen() || !KeyTransform) return;
    KeyTransform->SetActive(true);
    // The member key is the count the bar showed last, so the bar and boxes are touched only when
    // the stored count differs from it.
    if (key != DataManager::Instance().GetKey()) GenBoxTween();
}

// The index counts the children of KeyTransform, where child 0 is the bar that GenBoxTween
// resizes. Opening a box swaps its first child for its second; an index past the last child is
// ignored.
void GameCtrl::OpenBox(int index) {
    if (!KeyTransform || index >= KeyTransform->transform().childCount()) return;
    engine::Transform* box = KeyTransform->transform().GetChild(index);
    GenBoxKeyFpx(box->gameObject());
    if (box->childCount() > 0) box->GetChild(0)->gameObject()->SetActive(false);
    if (box->childCount() > 1) box->GetChild(1)->gameObject()->SetActive(true);
}

void GameCtrl::GenBoxTween() {
    if (!KeyTransform || KeyTransform->transform().childCount() == 0) return;
    const int32_t k = DataManager::Instance().GetKey();
    const int total = Columns() * Rows();
    engine::Transform* bar = KeyTransform->transform().GetChild(0);
    const Vec2 size = GameUtility::UI::GetSize(bar);
    // The fill is the bar's width times the share of keys: with 12 keys on a board of 48 cells, a
    // bar 400 wide is filled to 100.
    const Vec2 fill{size.x * static_cast<float>(k) / static_cast<float>(total), size.y};
    // Each box opens once: the steps go on from the count the bar showed last.
    for (int box : BoardModel::BoxesToOpen(key, k, total)) OpenBox(box);
    // Must follow the loop, since BoxesToOpen compares the old count with the new one.
    key = BoardModel::ShownAfter(key, k, total);
    if (bar->childCount() > 0) GameUtility::UI::SetSize(bar->GetChild(0), fill);
}

void GameCtrl::GenBoxKeyFpx(GameObject* box) {
    GameObject* fx = board::InstantiateOptional(board::kBoxFx, box);
    if (!fx) return;
    fx->transform().SetLocalPosition({0, 0, 0});
    GameObject::Destroy(fx, 1.5f);
}

// The key bar is refreshed before the model is asked, so it is up to date whether or not the
// picture is finished.
bool GameCtrl::GameWillWin() {
    ShowBoxKeyImage();
    return model_.Won();
}

void GameCtrl::GameWin() {
    // An object tagged Win makes the call do nothing, so repeated calls do not delete progress or
    // open the panel again while one exists.
    if (GameObject::FindWithTag("Win")) return;
    board::PlayEffect("allsecc.mp3");
    DataManager::Instance().DelProgress();
    std::shared_ptr<engine::Sprite> sprite = MainPicture ? engine::Sprite::Create(MainPicture, Vec2{0, 0}) : nullptr;
    // The panel receives a std::any holding a shared_ptr to Sprite, which is null when there is no
    // MainPicture. Whoever unpacks it has to ask for exactly that type.
    if (IUIManager* ui = GI::UIMgr())
        ui->Create(GameUtility::LoadPrefab(PrefabConfig::WinPanel), std::any(sprite), PanelMaskMode::Block, nullptr);
}

// The result tells only whether one piece is left; it is true even if the effect already exists or
// the piece is missing. The search by name keeps repeated presses from stacking effects.
bool GameCtrl::WillGenLastFpx(GirdCell cell) {
    if (!model_.LastOneLeft()) return false;
    GameObject* piece = Piece(cell);
    if (piece && !piece->FindChild(board::kLastFxName)) GenLastFpx(piece);
    return true;
}

void GameCtrl::GenLastFpx(GameObject* piece) {
    GameObject* fx = board::InstantiateOptional(board::kLastFx, piece);
    if (!fx) return;
    // This name is how WillGenLastFpx and the piece's ShowLastFpx find the effect again.
    fx->SetName(board::kLastFxName);
    fx->transform().SetLocalPosition({0, 0, -8});
}

void GameCtrl::ToNextLevel() {
    DataManager::Instance().GetNextImageName();
    GameObject* overlay = board::InstantiateOptional(PrefabConfig::loadTweenPrefab, nullptr);
    engine::Transform* cover = overlay && overlay->transform().childCount() > 0 ? overlay->transform().GetChild(0) : nullptr;
    auto* image = cover ? cover->gameObject()->GetComponent<engine::Graphic>() : nullptr;
    // Without a graphic to fade there is nothing to wait for: a partly usable overlay is removed
    // and the scene loads directly.
    if (!image) {
        if (overlay) GameObject::Destroy(overlay);
        GI::SceneCtrl().LoadScene<GameScene>();
        return;
    }
    // The overlay has to outlive the scene change, or the cover would vanish with the old scene.
    GameObject::DontDestroyOnLoad(overlay);
    cover->gameObject()->SetActive(true);
    Ref<GameObject> keep(overlay);
    engine::Tweens::Color(overlay, *image, {1, 1, 1, 1}, 0.5f).OnComplete([keep] {
        // The overlay is tested again because it may have changed during the fade. The scene loads
        // either way; only switching on the cover's first two children depends on it.
        if (keep && keep->transform().childCount() > 0) {
            engine::Transform* c = keep->transform().GetChild(0);
            for (int i = 0; i < c->childCount() && i < 2; ++i) c->GetChild(i)->gameObject()->SetActive(true);
        }
        GI::SceneCtrl().LoadScene<GameScene>();
    });
}
