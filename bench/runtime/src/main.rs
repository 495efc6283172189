//! Loops that project pinned values, each written once with the generated
//! projection and once with hand-written `unsafe` projection.
//!
//! `bench/run` runs this binary under callgrind, collecting one function at a
//! time (`--toggle-collect=NAME`), and compares the instruction counts of each
//! pair. `main` runs every loop, so each run counts the same program.
#![deny(warnings, rust_2018_idioms, unsafe_op_in_unsafe_fn)]

use std::hint::black_box;
use std::pin::{pin, Pin};
use std::ptr;

use kelvane::kelvane;

/// A pinned payload whose drop does observable work.
struct Tracked(u64);

impl Drop for Tracked {
    fn drop(&mut self) {
        black_box(self.0);
    }
}

#[kelvane(project_replace)]
struct Node {
    #[pin]
    pinned: Tracked,
    count: u64,
    label: u32,
}

#[kelvane(project = StateProj)]
enum State {
    Running {
        #[pin]
        task: Tracked,
        steps: u64,
    },
    Waiting(u64),
    Done,
}

/// Each loop marks itself with its own name, so that no two loops compile to
/// identical code and get merged into one symbol.
fn mark(name: &'static str) {
    black_box(name);
}

#[no_mangle]
#[inline(never)]
fn struct_generated(mut node: Pin<&mut Node>, n: u64) -> u64 {
    mark("struct_generated");
    let mut sum = 0;
    for _ in 0..n {
        let this = black_box(node.as_mut()).project();
        *this.count += 1;
        sum += this.pinned.0 + *this.count + u64::from(*this.label);
    }
    sum
}

#[no_mangle]
#[inline(never)]
fn struct_manual(mut node: Pin<&mut Node>, n: u64) -> u64 {
    mark("struct_manual");
    let mut sum = 0;
    for _ in 0..n {
        // SAFETY: `pinned` is only handed out pinned; nothing is moved out.
        let this = unsafe { black_box(node.as_mut()).get_unchecked_mut() };
        // SAFETY: `pinned` is structurally pinned and `this` is never moved.
        let pinned = unsafe { Pin::new_unchecked(&mut this.pinned) };
        this.count += 1;
        sum += pinned.0 + this.count + u64::from(this.label);
    }
    sum
}

#[no_mangle]
#[inline(never)]
fn enum_generated(mut state: Pin<&mut State>, n: u64) -> u64 {
    mark("enum_generated");
    let mut sum = 0;
    for _ in 0..n {
        sum += match black_box(state.as_mut()).project() {
            StateProj::Running { task, steps } => {
                *steps += 1;
                task.0 + *steps
            }
            StateProj::Waiting(ticks) => {
                *ticks += 1;
                *ticks
            }
            StateProj::Done => 1,
        };
    }
    sum
}

#[no_mangle]
#[inline(never)]
fn enum_manual(mut state: Pin<&mut State>, n: u64) -> u64 {
    mark("enum_manual");
    let mut sum = 0;
    for _ in 0..n {
        // SAFETY: `task` is only handed out pinned; nothing is moved out.
        sum += match unsafe { black_box(state.as_mut()).get_unchecked_mut() } {
            State::Running { task, steps } => {
                // SAFETY: `task` is structurally pinned and never moved.
                let task = unsafe { Pin::new_unchecked(task) };
                *steps += 1;
                task.0 + *steps
            }
            State::Waiting(ticks) => {
                *ticks += 1;
                *ticks
            }
            State::Done => 1,
        };
    }
    sum
}

#[no_mangle]
#[inline(never)]
fn replace_generated(mut node: Pin<&mut Node>, n: u64) -> u64 {
    mark("replace_generated");
    let mut sum = 0;
    for i in 0..n {
        let replacement = Node {
            pinned: Tracked(i),
            count: i,
            label: 7,
        };
        let old = black_box(node.as_mut()).project_replace(replacement);
        sum += old.count + u64::from(old.label);
    }
    sum
}

#[no_mangle]
#[inline(never)]
fn replace_manual(mut node: Pin<&mut Node>, n: u64) -> u64 {
    mark("replace_manual");
    let mut sum = 0;
    for i in 0..n {
        let replacement = Node {
            pinned: Tracked(i),
            count: i,
            label: 7,
        };
        // SAFETY: the unpinned fields are read out once, the pinned field is
        // dropped in place, and the place is then overwritten without a drop.
        let (count, label) = unsafe {
            let this: *mut Node = black_box(node.as_mut()).get_unchecked_mut();
            let count = ptr::read(&(*this).count);
            let label = ptr::read(&(*this).label);
            ptr::drop_in_place(&mut (*this).pinned);
            ptr::write(this, replacement);
            (count, label)
        };
        sum += count + u64::from(label);
    }
    sum
}

fn main() {
    let n = 1000;
    let mut node = pin!(Node {
        pinned: Tracked(3),
        count: 0,
        label: 5,
    });
    let mut state = pin!(State::Running {
        task: Tracked(2),
        steps: 0,
    });
    let sums = [
        struct_generated(node.as_mut(), n),
        struct_manual(node.as_mut(), n),
        enum_generated(state.as_mut(), n),
        enum_manual(state.as_mut(), n),
        replace_generated(node.as_mut(), n),
        replace_manual(node.as_mut(), n),
    ];
    let mut waiting = pin!(State::Waiting(0));
    let waits = [
        enum_generated(waiting.as_mut(), n),
        enum_manual(waiting.as_mut(), n),
    ];
    let done = [State::Done, State::Done].map(|state| {
        let mut state = pin!(state);
        enum_generated(state.as_mut(), 1) + enum_manual(state.as_mut(), 1)
    });
    println!("{sums:?} {waits:?} {done:?}");
}
