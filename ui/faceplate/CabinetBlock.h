#pragma once

#include "BlockFrame.h"
#include "CabinetSlots.h"
#include "EqSpectrumOverlay.h"
#include "GuardRail.h"
#include "IrWaveView.h"
#include "SwitchWidgets.h"
#include "VoicingSelector.h"
#include "kit/AskedPicture.h"
#include "kit/LiveSpectrum.h"

#include "cabir/Cabinets.h"
#include "cabir/IrLibrary.h"
#include "cabir/UiGraphics.h"
#include "cabir/UiLook.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;
struct CabIrChoice;

// The CAB IR block of edition A's faceplate: the cabinet stage's power, the header selector that
// names the chosen cabinet and opens the impulse-response menu, the slot rows of the featured
// factory cabinets and of the user's impulse-response files with their step arrows, the wet/dry
// mix rail of the bass chain, the HPF/LPF switches of the other chain, and the drawn cabinet.
// The processor keeps the choice ("cab_ir" and the "cab_ir_user/name/from" properties); the block
// reads it on a 30 Hz timer and acts on it only when its signature changes. Message thread only.
class CabinetBlock : public BlockFrame, public juce::FileDragAndDropTarget, private juce::Timer
{
public:
    // One end of a slot row: an arrow that steps the row's choice in its direction.
    class Step : public juce::Component
    {
    public:
        explicit Step (int stepDirection) : direction (stepDirection) {}

        const int direction; // -1 or +1
        std::function<void (int)> onStep;

        void mouseEnter (const juce::MouseEvent&) override { repaint(); }
        void mouseExit (const juce::MouseEvent&) override { repaint(); }
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;
    };

    // The front of the chosen drawn cabinet with its drivers, horn, port and a dot per microphone
    // that is on. Takes no input. Paints nothing while the choice is not a drawn bass cabinet.
    class Sketch : public juce::Component
    {
    public:
        struct Model
        {
            juce::Point<float> micAPosition { -0.3f, 0.0f }; // driver radii from the first driver's centre
            juce::Point<float> micBPosition { 0.4f, 0.0f };
            bool micAOn = true;
            bool micBOn = false;
            bool hornOn = true;
            std::int32_t back = -1; // as cabir::State numbers backs; -1 the box's own
        };

        std::int32_t drawnBoxIndex = -1; // into the bass vocabulary's boxes
        Model model;
        // The texts of the view under the sketch (in the sketch's coordinates) that its box keeps
        // clear of; none when unset.
        std::function<std::vector<juce::Rectangle<float>>()> keepClear;

        // The description's box and the parts of it the picture shows; the defaults for none.
        void show (const cabir::State* description);

        // Draws the picture of a box into a view of the size (W, H), its box clear of the texts.
        static void draw (cabir::ui::Graphics& g, const cabir::ui::Palette& palette, std::int32_t boxIndex,
                          const Model& model, float width, float height,
                          const std::vector<juce::Rectangle<float>>& keepClear = {});
        // Pixels per metre of the picture in a view of the size, before it yields to any text.
        static float scaleFor (float width, float height);
        // Where a box of the size (in metres) lies in a view of the size: right-aligned 28 px from
        // the right edge and 8 px above the bottom at scaleFor's scale, then smaller, moved left or
        // lifted so that it keeps 4 px from each of the texts.
        static juce::Rectangle<float> boxArea (float boxWidth, float boxHeight, float width, float height,
                                               const std::vector<juce::Rectangle<float>>& keepClear);

        void paint (juce::Graphics& g) override;
    };

    // The trim caption: its text from the block, a press opens the trim menu. The block keeps it
    // hidden; it is laid out under the factory row.
    class TrimCombo : public juce::Component
    {
    public:
        std::function<juce::String()> text;
        std::function<void()> onClick;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;
    };

    // The entry of the catalog lists a drawn cabinet stands for: kind 1 featured, 2 the full
    // catalog, 3 a user preset (by its file); kind 0 none.
    struct CatalogMatch
    {
        int kind = 0;
        int index = -1;
        juce::String presetFile;
    };

    explicit CabinetBlock (AmpProcessor& processor);
    ~CabinetBlock() override;

    // The width the block needs; the faceplate lays the blocks out with it.
    static int minimumWidth() { return 226; }

    // From now on a popup click on the wave view opens the block's menu (when one is set) instead
    // of the trim menu, whose items the block menu carries.
    void pictureMenuIsBlockMenu();

    // One step through the featured cabinets, or through the user's files while one is chosen;
    // positive forward, else back; both wrap. The arrow keys of the editor call it.
    void stepIr (int direction);
    // The two rows' arrows.
    void stepFactoryRow (int direction);
    void stepUserRow (int direction);

    // Brings the block in step with the processor's choice: label, slot marks and sketch. Does
    // nothing when the choice's signature is unchanged, unless forced.
    void refreshChoice (bool force, bool reapplyTrim);
    // Lists the user impulse-response folder again; shows the user row while it holds files.
    void rescanUserIrs();
    // The same from a scan of the user folder already made.
    void rescanUserIrs (const device::IrLibrary::Node& scanned);
    // The choice as one index: featured cabinets first, then user files; -1 for neither.
    int currentChoiceIndex() const;
    // Makes that entry the cabinet (a featured render, or a user file loaded at once).
    void selectChoice (int index);
    // The catalog entry equal to the description: the remembered pick first, then the featured
    // list, the full catalog and the presets.
    CatalogMatch findCatalogMatch (const cabir::State& description,
                                   const std::vector<device::Cabinets::Cabinet>& presets) const;

    // Copies the cabinet filter and trim parameters into the wave view and settles the trim mode.
    void syncWaveView();
    // The trim menu (off, manual, the fixed lengths, phase) at the mouse position.
    void showTrimMenu();
    // What a choice of the trim menu does (its item ids).
    void trimMenuChosen (int id);
    // Imports the dropped paths into the user folder and selects the first new file.
    void importDroppedIrs (const juce::StringArray& files);

    // The header selector's click: the impulse-response menu.
    void showIrMenu();
    // Builds that menu, filling the user files and presets in the order of their item ids.
    juce::PopupMenu irMenu (std::vector<juce::File>& files, std::vector<device::Cabinets::Cabinet>& presets);
    // The builder's catalog as one sub-menu per style (ids 600 + the entry's index).
    static juce::PopupMenu catalogByStyle (const std::vector<device::Cabinets::Cabinet>& catalog);
    // What a choice of the menu does; `files` and `presets` as irMenu filled them.
    void irMenuChosen (int id, const std::vector<juce::File>& files, const std::vector<device::Cabinets::Cabinet>& presets);

    // The presets of the user's "Bass Cabinets" (or "Guitar Cabinets") folder in the maker's data
    // folder, then those of the cabinet builder's folder.
    std::vector<device::Cabinets::Cabinet> gatherPresets() const;

    // The file's path inside the folder with "/" separators, as "cab_ir_from" names user files.
    static juce::String relativeTo (const juce::File& folder, const juce::File& file);

    // For the editor and tests.
    const juce::String& label() const noexcept { return choiceLabel; }
    int ampKind() const noexcept { return cabKind; }
    const juce::Array<juce::File>& userFiles() const noexcept { return userIrs; }
    CabinetSlots& factoryRow() noexcept { return factorySlots; }
    CabinetSlots& userRow() noexcept { return userSlots; }
    Step& factoryArrow (int direction) noexcept { return direction < 0 ? factoryPrev : factoryNext; }
    Step& userArrow (int direction) noexcept { return direction < 0 ? userPrev : userNext; }
    VoicingSelector& selector() noexcept { return irSelector; }
    Sketch& sketchView() noexcept { return sketch; }
    wendmark::appkit::IrWaveView& wave() noexcept { return waveView; }
    TrimCombo& trimCaption() noexcept { return trimCombo; }
    int trimModeNow() const noexcept { return trimMode; }
    double trimLengthMs() const noexcept { return trimMs; }
    const LiveSpectrum& spectrum (bool output) const noexcept { return output ? outputSpectrum : inputSpectrum; }
    GuardRail* mix() noexcept { return mixRail.get(); }
    ZoneSwitch& filterSwitch (int row) noexcept { return switchRows[static_cast<size_t> (row)].zone; }
    juce::Label& filterCaption (int row) noexcept { return switchRows[static_cast<size_t> (row)].caption; }
    // The rectangle the wave view takes, and whether a file drag is over the block.
    juce::Rectangle<int> waveArea() const noexcept { return waveBounds; }
    bool isDragHovered() const noexcept { return dragHover; }
    // One timer tick, as the 30 Hz timer runs it.
    void tick() { timerCallback(); }
    // The remembered pick, as the menu and the rows set it.
    void remember (int kind, int index, juce::String presetFile);

    void paintOverChildren (juce::Graphics& g) override;
    void layoutBody (juce::Rectangle<int> body) override;
    void paintBody (juce::Graphics&) override {}
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // The mix rail of the bass chain: "MIX" on cab_mix, one workspace edit per drag.
    struct BassRow
    {
        static void addTo (CabinetBlock& block, AmpProcessor& processor);
    };

private:
    struct SwitchRow
    {
        ZoneSwitch zone;
        juce::Label caption;
        std::unique_ptr<juce::ParameterAttachment> attachment;
    };

    void timerCallback() override;
    void layoutRow (CabinetSlots& slots, Step& prev, Step& next, juce::Rectangle<int> area);
    void setUserRowVisible (bool visible);
    bool describesDrawn (const CabIrChoice& choice, cabir::State& description) const;
    juce::File userFolder() const;
    void attachSwitchRow (int row, const char* parameterId, const char* caption, juce::uint32 colour);

    void connectWaveView();
    void attachWaveParameter (const char* parameterId);
    void loadWaveView (const CabIrChoice& choice);
    // The trim window for a fraction: twice the kept length, 20 ms at least, 0 at the length.
    double trimWindow (double fraction) const;
    // The choice's key: "factory:" and the index, or "user:" and the embedded content key.
    static juce::String choiceKey (const CabIrChoice& choice);
    juce::String currentChoiceKey() const;
    void updateSpectra();
    void paintSpectra (juce::Graphics& g, juce::Rectangle<float> area) const;
    float parameterValue (const char* parameterId, float fallback) const;
    void writeParameter (const char* parameterId, float value);

    juce::String choiceSignature; // message thread, like every member
    juce::String choiceLabel;
    AmpProcessor& processor;
    std::int32_t cabKind = 1;
    std::unique_ptr<GuardRail> mixRail;
    CabinetSlots factorySlots;
    Step factoryPrev { -1 }, factoryNext { 1 };
    CabinetSlots userSlots;
    Step userPrev { -1 }, userNext { 1 };
    int rememberedKind = 0;
    int rememberedIndex = -1;
    juce::String rememberedPreset;
    int rescanCountdown = 0;
    juce::Array<juce::File> userIrs;
    bool dragHover = false;
    VoicingSelector irSelector;
    juce::Rectangle<int> waveBounds;
    wendmark::appkit::IrWaveView waveView;
    Sketch sketch;
    std::array<SwitchRow, 3> switchRows;
    TrimCombo trimCombo;
    int trimMode = 0; // 0 off, 1 fixed length, 2 manual
    double trimMs = 0.0;
    bool trimBusy = false;
    bool lastTrimOn = false;
    std::unique_ptr<juce::ParameterAttachment> irAttachment;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> waveAttachments;
    LiveSpectrum inputSpectrum, outputSpectrum;
    std::atomic<bool>* showSpectra = nullptr; // the product's flag; lives as long as the process
    AskedPicture<ShownSpectra> askedSpectra;  // what the last repaint of the wave view for them was for
    bool menuOpen = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CabinetBlock)
};
} // namespace kestruneamp
