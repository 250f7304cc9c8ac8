// The widgets library grows with the main window; this keeps it non-empty until then.
namespace { [[maybe_unused]] int orvantaUiAnchor = 0; }
