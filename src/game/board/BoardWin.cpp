// The last piece, the win and the way on to the next picture.
#include "game/board/BoardWin.h"

#include "framework/boot/GI.h"
#include "game/board/BoardUtil.h"
#include "game/board/GameCtrl.h"
#include "game/board/GirdItem.h"
#include "game/data/DataManager.h"
#include "game/ports/CashPort.h"
#include "platform/core/Time.h"
#include "platform/ui/runtime/Tween.h"
#include "platform/ui/widgets/Image.h"
#include "services/GameUtility.h"
#include "framework/scenes/GameScene.h"
#include "framework/scenes/SceneController.h"
#include "game/board/BoardCash.h"
#include "framework/ports/IUIManager.h"
#include "services/PrefabConfig.h"

using engine::GameObject;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

// The controller sits on the same object. ctrl() dereferences this without a check, so it must be
// set before the other methods are used.
void BoardWin::Awake() { ctrl_ = gameObject()->GetComponent<GameCtrl>(); }

void BoardWin::Start() {
    startedAt_ = engine::Time::time();
    cashAtStart_ = CashPort::Get().CashCents();
}

PictureTotals BoardWin::Totals() const {
    PictureTotals t;
    t.seconds = wonAt_.value_or(engine::Time::time()) - startedAt_;
    t.joins = joins_;
    const std::optional<int64_t> now = CashPort::Get().CashCents();
    // A balance of 500 at the start and 720 now gives 220. If there was no balance at the start,
    // the current one is its own baseline and the result is 0, not the whole balance.
    if (now) t.cashCents = *now - cashAtStart_.value_or(*now);
    return t;
}

GameCtrl& BoardWin::ctrl() const { return *ctrl_.get(); }

bool BoardWin::GameWillWin() {
    ctrl().cash().ShowBoxKeyImage();
    return ctrl().model_.Won();
}

void BoardWin::GameWin() {
    // While an object tagged "Win" exists, a repeated call must not play the sound, delete the
    // progress or open a panel again.
    if (GameObject::FindWithTag("Win")) return;
    // The first win time is kept if this runs again, so Totals stays frozen at it.
    if (!wonAt_) wonAt_ = engine::Time::time();
    board::PlayEffect("allsecc.mp3");
    DataManager::Instance().DelProgress();
    std::shared_ptr<engine::Sprite> sprite = ctrl().MainPicture ? engine::Sprite::Create(ctrl().MainPicture, Vec2{0, 0}) : nullptr;
    if (IUIManager* ui = GI::UIMgr())
        ui->Create(GameUtility::LoadPrefab(PrefabConfig::WinPanel), std::any(sprite), PanelMaskMode::Block);
}

bool BoardWin::WillGenLastFpx(GirdCell cell) {
    if (!ctrl().model_.LastOneLeft()) return false;
    GameObject* piece = ctrl().Piece(cell);
    // The name set in GenLastFpx marks a piece that already glows, so repeated calls add no second
    // effect. The answer is true even if the piece or the effect template is missing.
    if (piece && !piece->FindChild(board::kLastFxName)) GenLastFpx(piece);
    return true;
}

void BoardWin::GenLastFpx(GameObject* piece) {
    GameObject* fx = board::InstantiateOptional(board::kLastFx, piece);
    if (!fx) return;
    fx->SetName(board::kLastFxName);
    fx->transform().SetLocalPosition({0, 0, -8});
}

void BoardWin::ToNextLevel() {
    DataManager::Instance().GetNextImageName();
    GameObject* overlay = board::InstantiateOptional(PrefabConfig::loadTweenPrefab, nullptr);
    engine::Transform* cover = overlay && overlay->transform().childCount() > 0 ? overlay->transform().GetChild(0) : nullptr;
    auto* image = cover ? cover->gameObject()->GetComponent<engine::Graphic>() : nullptr;
    // With nothing to fade, a partly built overlay is removed and the scene loads at once, so a
    // missing template never blocks the way on.
    if (!image) {
        if (overlay) GameObject::Destroy(overlay);
        GI::SceneCtrl().LoadScene<GameScene>();
        return;
    }
    // The overlay has to outlive the scene change that follows the fade.
    GameObject::DontDestroyOnLoad(overlay);
    cover->gameObject()->SetActive(true);
    Ref<GameObject> keep(overlay);
    // The scene loads only once the cover is opaque. The callback runs half a second later, so it
    // tests the overlay through the Ref before touching it, and loads the scene either way.
    engine::Tweens::Color(overlay, *image, {1, 1, 1, 1}, 0.5f).OnComplete([keep] {
        if (keep && keep->transform().childCount() > 0) {
            engine::Transform* c = keep->transform().GetChild(0);
            for (int i = 0; i < c->childCount() && i < 2; ++i) c->GetChild(i)->gameObject()->SetActive(true);
        }
        GI::SceneCtrl().LoadScene<GameScene>();
    });
}
