use kelvane::kelvane;

#[kelvane]
struct Unit;

#[kelvane]
struct EmptyBraces {}

#[kelvane]
struct EmptyParens();

#[kelvane(project = NoVariantsProj)]
enum NoVariants {}

#[kelvane(project = UnitVariantsProj)]
enum UnitVariants {
    A,
    B,
}

#[kelvane(project = EmptyVariantsProj)]
enum EmptyVariants {
    A {},
    B(),
    C,
}

fn main() {}
