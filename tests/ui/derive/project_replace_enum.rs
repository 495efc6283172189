use kelvane::kelvane;

#[kelvane(project_replace)]
enum Unnamed {
    A(#[pin] u8),
}

// Checked before every other property of the enum.
#[kelvane(project = Proj, project_replace)]
enum NoVariants {}

fn main() {}
