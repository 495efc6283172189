// A facade's macro that writes `#[kelvane]` without `crate = ...`, in a crate that depends on
// the facade alone: the generated code names `::kelvane`, which this crate cannot reach.
macro_rules! projected {
    ($($item:tt)*) => {
        #[kelvane_crate_path_facade::__private::kelvane::kelvane]
        $($item)*
    };
}

projected! {
    pub struct Forgotten<F> {
        #[pin]
        pub future: F,
        #[pin]
        pub other: F,
        pub polls: u32,
    }
}

fn main() {}
