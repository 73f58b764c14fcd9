// A file manager's part in a drop, for tests: drops the files named on the
// command line onto an X window over the XDND protocol, the way file
// managers do, with their bytes percent-encoded into file:// URLs in a
// text/uri-list.  It proposes a move, as a file manager does by default
// within one disk, and prints how the drop ended: "finished <action>" (the
// action the target took) or "refused".
// Usage: skivora_xdnd_source WINDOW X Y PATH...   (X, Y: a point on the root window)
#include <poll.h>
#include <xcb/xcb.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct ConnectionCloser {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
struct EventFree {
  void operator()(xcb_generic_event_t* e) const { std::free(e); }
};
using Event = std::unique_ptr<xcb_generic_event_t, EventFree>;

xcb_connection_t* x;

xcb_atom_t Atom(const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(
          x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The next event, waiting up to 10 s for it.
Event NextEvent() {
  for (;;) {
    if (auto* e = xcb_poll_for_event(x)) return Event(e);
    if (xcb_connection_has_error(x)) return nullptr;
    pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
    if (poll(&fd, 1, 10000) <= 0) return nullptr;
  }
}

void SendMessage(xcb_window_t to, xcb_atom_t type, const uint32_t (&data)[5]) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = to;
  message.type = type;
  std::memcpy(message.data.data32, data, sizeof data);
  xcb_send_event(x, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(x);
}

// Answers a request for the dropped data (the target may ask at any time
// from the drag's start).  False when `e` is no such request.
bool ServeSelection(const xcb_generic_event_t* e, xcb_atom_t selection, xcb_atom_t uri_type,
                    const std::string& uri_list) {
  if ((e->response_type & 0x7F) != XCB_SELECTION_REQUEST) return false;
  const auto* r = reinterpret_cast<const xcb_selection_request_event_t*>(e);
  xcb_selection_notify_event_t reply{};
  reply.response_type = XCB_SELECTION_NOTIFY;
  reply.time = r->time;
  reply.requestor = r->requestor;
  reply.selection = r->selection;
  reply.target = r->target;
  reply.property = XCB_ATOM_NONE;
  if (r->selection == selection && r->target == uri_type) {
    reply.property = r->property != XCB_ATOM_NONE ? r->property : r->target;
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, r->requestor, reply.property, uri_type, 8,
                        static_cast<uint32_t>(uri_list.size()), uri_list.data());
  }
  xcb_send_event(x, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&reply));
  xcb_flush(x);
  return true;
}

std::string FileUrl(const char* path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
    if (std::isalnum(*p) || std::strchr("/-._~", *p)) {
      url += static_cast<char>(*p);
    } else {
      url += '%';
      url += kHex[*p >> 4];
      url += kHex[*p & 15];
    }
  }
  return url;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: skivora_xdnd_source WINDOW X Y PATH...\n", stderr);
    return 2;
  }
  const auto target = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
  const auto at_x = static_cast<uint32_t>(std::atoi(argv[2]));
  const auto at_y = static_cast<uint32_t>(std::atoi(argv[3]));
  std::string uri_list;
  for (int i = 4; i < argc; ++i) uri_list += FileUrl(argv[i]) + "\r\n";

  const std::unique_ptr<xcb_connection_t, ConnectionCloser> owner(xcb_connect(nullptr, nullptr));
  x = owner.get();
  if (xcb_connection_has_error(x)) return 2;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;

  const xcb_atom_t enter = Atom("XdndEnter"), position = Atom("XdndPosition"),
                   status = Atom("XdndStatus"), leave = Atom("XdndLeave"), drop = Atom("XdndDrop"),
                   finished = Atom("XdndFinished"), selection = Atom("XdndSelection"),
                   copy = Atom("XdndActionCopy"), move = Atom("XdndActionMove"),
                   link = Atom("XdndActionLink"), uri_type = Atom("text/uri-list");

  // The source's window, never mapped; a property change on it gives the
  // server's time for the selection and the drop.
  const xcb_window_t source = xcb_generate_id(x);
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(x, XCB_COPY_FROM_PARENT, source, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
  xcb_change_property(x, XCB_PROP_MODE_REPLACE, source, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 4,
                      "xdnd");
  xcb_flush(x);
  xcb_timestamp_t time = XCB_CURRENT_TIME;
  while (Event e = NextEvent()) {
    if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
      time = reinterpret_cast<xcb_property_notify_event_t*>(e.get())->time;
      break;
    }
  }
  xcb_set_selection_owner(x, source, selection, time);
  // The actions offered, besides the one proposed in each position message.
  const xcb_atom_t offered[] = {copy, move, link};
  xcb_change_property(x, XCB_PROP_MODE_REPLACE, source, Atom("XdndActionList"), XCB_ATOM_ATOM, 32,
                      3, offered);

  SendMessage(target, enter, {source, 5u << 24, uri_type, XCB_ATOM_NONE, XCB_ATOM_NONE});
  SendMessage(target, position, {source, 0, (at_x << 16) | at_y, time, move});
  bool accepted = false;
  for (Event e = NextEvent(); e; e = NextEvent()) {
    if (ServeSelection(e.get(), selection, uri_type, uri_list)) continue;
    if ((e->response_type & 0x7F) != XCB_CLIENT_MESSAGE) continue;
    const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e.get());
    if (m->type != status) continue;
    accepted = m->data.data32[1] & 1;
    break;
  }
  if (!accepted) {
    SendMessage(target, leave, {source, 0, 0, 0, 0});
    std::puts("refused");
    return 1;
  }

  SendMessage(target, drop, {source, 0, time, 0, 0});
  for (Event e = NextEvent(); e; e = NextEvent()) {
    if (ServeSelection(e.get(), selection, uri_type, uri_list)) continue;
    if ((e->response_type & 0x7F) != XCB_CLIENT_MESSAGE) continue;
    const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e.get());
    if (m->type != finished) continue;
    const xcb_atom_t action = m->data.data32[2];
    const char* name = !(m->data.data32[1] & 1) ? "none"
                       : action == copy         ? "copy"
                       : action == move         ? "move"
                       : action == link         ? "link"
                                                : "other";
    std::printf("finished %s\n", name);
    return 0;
  }
  std::puts("no answer");
  return 1;
}
