#pragma once
// TView: the base of everything on screen. A view has bounds in its owner's
// coordinates, state and option flags, a grow mode, a help context and a
// cursor; it draws itself into line buffers and handles events.
//
// Drawing: draw() is called only by the screen compositor of the program,
// which paints the view tree back to front and clips every write to the
// view's visible area. drawView() asks for a repaint; it never draws at once.

#include <string_view>

#include "tv/commands.h"
#include "tv/draw_buffer.h"
#include "tv/event.h"
#include "tv/palette.h"
#include "tv/types.h"

class TGroup;
class TProgram;
class opstream;
class ipstream;

class TView {
  public:
    explicit TView(const TRect& bounds);
    virtual ~TView(); // removes the view from its owner first
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;

    // Geometry (origin in the owner's coordinates).
    TRect getBounds() const;
    TRect getExtent() const; // (0, 0, size.x, size.y)
    void locate(const TRect& bounds);
    virtual void changeBounds(const TRect& bounds);
    virtual void calcBounds(TRect& bounds, TPoint delta); // grow mode
    virtual void sizeLimits(TPoint& min, TPoint& max);
    TPoint makeGlobal(TPoint local) const;
    TPoint makeLocal(TPoint global) const;
    bool mouseInView(TPoint global) const;

    // Drawing.
    virtual void draw();
    void drawView(); // request a repaint of the screen
    void writeBuf(int x, int y, int w, int h, const TDrawBuffer& b);
    void writeLine(int x, int y, int w, int h, const TDrawBuffer& b); // same row repeated h times
    void writeChar(int x, int y, char c, uchar color, int count);     // color: palette index
    void writeStr(int x, int y, std::string_view s, uchar color);     // color: palette index
    virtual TPalette getPalette() const;      // empty: indexes pass to the owner
    uchar mapColor(uchar index) const;        // through the palettes up to an attribute
    TAttrPair getColor(ushort indexes) const; // low byte and high byte mapped separately

    // Cursor (local coordinates of this view).
    void setCursor(int x, int y);
    void showCursor();
    void hideCursor();

    // Events.
    virtual void handleEvent(TEvent& event);
    virtual void getEvent(TEvent& event); // from the owner chain, up to the program
    virtual void putEvent(TEvent& event); // deliver as the next event
    void clearEvent(TEvent& event);       // mark handled: what = evNothing, infoPtr = this
    // Follows a mouse press: reads events until one of mask (answers true) or
    // the button's release (answers false, the release left in event).
    bool mouseEvent(TEvent& event, ushort mask);

    // State.
    virtual void setState(ushort aState, bool enable);
    bool getState(ushort aState) const { return (state & aState) == aState; }
    virtual ushort getHelpCtx();
    virtual bool valid(ushort command); // false refuses (insertion, closing, ending a modal run)
    void show();
    void hide();
    // Selectable, shown and enabled: only such a view is ever focused.
    bool canTakeFocus() const;
    void select();
    bool focus(); // false when the view or its owner cannot take the focus
    void makeFirst();
    void putInFrontOf(TView* target);

    // Modal runs.
    virtual ushort execute(); // a plain view returns cmCancel
    virtual void endModal(ushort command);

    // Commands (answered by the program that holds this view; enabled when there is none).
    bool commandEnabled(ushort command) const;
    void enableCommand(ushort command);
    void disableCommand(ushort command);

    // Data-record transfer, in insertion order for groups.
    virtual ushort dataSize();
    virtual void getData(void* rec);
    virtual void setData(const void* rec);

    // Stream form.
    virtual void write(opstream& os) const;
    virtual void read(ipstream& is);

    // The program (application) this view belongs to, or nullptr.
    TProgram* program() const;

    TGroup* owner = nullptr;
    TPoint origin, size, cursor;
    uchar growMode = 0;
    uchar dragMode = 0;
    ushort helpCtx = hcNoContext;
    ushort state = sfVisible;
    ushort options = 0;
    ushort eventMask = evMouseDown | evKeyDown | evCommand;
};

// Sends an event of class `what` with `command` and `infoPtr` straight to
// receiver's handleEvent. Answers the infoPtr the handler left when it took
// the event (clearEvent sets it to the handler), otherwise nullptr; a null
// receiver answers nullptr.
void* message(TView* receiver, ushort what, ushort command, void* infoPtr);
