// The scenario language lives here.
namespace patrol {}
