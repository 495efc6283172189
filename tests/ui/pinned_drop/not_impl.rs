use kelvane::pinned_drop;

#[pinned_drop]
fn drop() {}

#[pinned_drop]
struct Foo;

fn main() {}
