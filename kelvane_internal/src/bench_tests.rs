//! Expansion-speed benchmarks of the derive, run by `bench/run` in release:
//! `cargo test --release -p kelvane_internal bench_ -- --ignored --nocapture`.
//!
//! Each prints `bench ...` lines of `key=value` pairs. Times are the fastest
//! of several rounds, and the derive and the parse-only floor are measured in
//! the same rounds, so that their ratio holds on a busy machine.

use std::hint::black_box;
use std::time::{Duration, Instant};

use proc_macro2::{Delimiter, Group, TokenStream, TokenTree};
use quote::{format_ident, quote};

/// Rounds per measurement; `bench/run --quick` asks for fewer.
fn rounds() -> usize {
    std::env::var("KELVANE_BENCH_ROUNDS")
        .ok()
        .and_then(|rounds| rounds.parse().ok())
        .unwrap_or(15)
}

/// The derive input that `#[kelvane(args)]` hands on for `item`.
fn derive_input(args: TokenStream, item: TokenStream) -> TokenStream {
    quote!(#[pin(__private(#args))] #item)
}

/// Small and large structs and enums, with generics, where clauses and every argument.
fn corpus() -> Vec<TokenStream> {
    let wide_fields = (0..24_usize).map(|index| {
        let name = format_ident!("field{}", index);
        let pin = (index % 4 == 0).then(|| quote!(#[pin]));
        quote!(#pin pub #name: Vec<u8>,)
    });
    let wide_variants = (0..16_usize).map(|index| {
        let name = format_ident!("Variant{}", index);
        match index % 3 {
            0 => quote!(#name { #[pin] inner: T, count: usize },),
            1 => quote!(#name(#[pin] U, u64),),
            _ => quote!(#name,),
        }
    });
    vec![
        derive_input(
            quote!(),
            quote!(
                struct Small<F> {
                    #[pin]
                    future: F,
                    polls: u32,
                }
            ),
        ),
        derive_input(
            quote!(),
            quote!(
                struct Tuple<T, U>(#[pin] T, U);
            ),
        ),
        derive_input(
            quote!(project = WideProj, project_ref = WideRef, project_replace),
            quote! {
                /// A struct with many fields.
                #[derive(Debug)]
                pub struct Wide { #(#wide_fields)* }
            },
        ),
        derive_input(
            quote!(PinnedDrop),
            quote! {
                pub(crate) struct Bounded<'a, T: Clone + 'a, const N: usize = 4>
                where
                    T: Send,
                    [T; N]: Default,
                {
                    #[pin]
                    inner: [T; N],
                    slice: &'a [T],
                    next: Option<Box<Self>>,
                }
            },
        ),
        derive_input(
            quote!(UnsafeUnpin, project_replace = TreeOwn),
            quote! {
                struct Tree<'pin, K: Ord, V> where V: Clone {
                    #[pin] key: K,
                    #[pin] value: V,
                    children: Vec<Self>,
                    parent: Option<&'pin Self>,
                }
            },
        ),
        derive_input(
            quote!(project = MaybeProj, project_replace = MaybeOwn),
            quote! {
                enum Maybe<Fut: Future> { Future(#[pin] Fut), Done(Fut::Output), Gone }
            },
        ),
        derive_input(
            quote!(!Unpin, project = ChoiceProj, project_ref = ChoiceRef),
            quote! {
                #[derive(Clone)]
                pub enum Choice<T, U> where T: Clone, U: Clone { #(#wide_variants)* }
            },
        ),
        derive_input(
            quote!(),
            quote!(
                enum Unnamed<T> {
                    A {
                        #[pin]
                        a: T,
                    },
                    B(T),
                    C,
                }
            ),
        ),
    ]
}

/// A struct with `fields` fields, a third of them pinned, with every projection method.
fn struct_with_fields(fields: usize) -> TokenStream {
    let fields = (0..fields).map(|index| {
        let name = format_ident!("field{}", index);
        match index % 3 {
            0 => quote!(#[pin] #name: T,),
            1 => quote!(#name: Option<U>,),
            _ => quote!(#name: Vec<(u8, String)>,),
        }
    });
    derive_input(
        quote!(project_replace),
        quote!(pub struct Fields<T, U> where U: Clone { #(#fields)* }),
    )
}

/// The fastest of `rounds()` runs of each job, in microseconds per item. A
/// job is one pass over `items` items; every round runs each job side by
/// side, repeated often enough to take about ten milliseconds.
fn fastest_per_item(items: usize, jobs: &[&dyn Fn()]) -> Vec<f64> {
    let run = |job: &dyn Fn(), repeats: u32| {
        let start = Instant::now();
        for _ in 0..repeats {
            job();
        }
        start.elapsed()
    };
    let once = jobs
        .iter()
        .map(|job| run(*job, 1))
        .max()
        .unwrap_or_default();
    let repeats =
        (Duration::from_millis(10).as_secs_f64() / once.as_secs_f64().max(1e-9)).ceil() as u32;
    let mut fastest = vec![Duration::MAX; jobs.len()];
    for _ in 0..rounds() {
        for (job, fastest) in jobs.iter().zip(&mut fastest) {
            *fastest = (*fastest).min(run(*job, repeats));
        }
    }
    let runs = f64::from(repeats) * items as f64;
    fastest
        .into_iter()
        .map(|time| time.as_secs_f64() * 1e6 / runs)
        .collect()
}

/// The derive's output for `input`, handed over in proc-macro2's tokens as the macro hands its
/// output to the compiler.
fn expand(input: &TokenStream) -> TokenStream {
    crate::kelvane::derive(input.clone().into()).into()
}

fn derive(inputs: &[TokenStream]) {
    for input in inputs {
        black_box(expand(input));
    }
}

fn parse_only(inputs: &[TokenStream]) {
    for input in inputs {
        let item: syn::Item = syn::parse2(input.clone())
            .unwrap_or_else(|err| panic!("a benchmark item does not parse: {err}"));
        black_box(item);
    }
}

/// A token stream with every group opened up, so that copying it copies every token.
enum Shape {
    Token(TokenTree),
    Group(Delimiter, Vec<Shape>),
}

fn shape_of(tokens: TokenStream) -> Vec<Shape> {
    tokens
        .into_iter()
        .map(|token| match token {
            TokenTree::Group(group) => Shape::Group(group.delimiter(), shape_of(group.stream())),
            token => Shape::Token(token),
        })
        .collect()
}

/// A deep copy of `shape`, made one token at a time: the least work that
/// any generator of the same output does, with no parsing and no logic.
fn build(shape: &[Shape]) -> TokenStream {
    shape
        .iter()
        .map(|node| match node {
            Shape::Token(token) => token.clone(),
            Shape::Group(delimiter, inner) => {
                TokenTree::Group(Group::new(*delimiter, build(inner)))
            }
        })
        .collect()
}

fn build_outputs(outputs: &[Vec<Shape>]) {
    for output in outputs {
        black_box(build(output));
    }
}

/// Fails when an input makes the derive report an error, which would time the error path.
fn assert_expands(inputs: &[TokenStream]) {
    for input in inputs {
        let output = expand(input).to_string();
        assert!(
            !output.contains("compile_error"),
            "a benchmark item fails to expand: {output}"
        );
    }
}

#[test]
#[ignore = "benchmark: run by bench/run in release"]
fn bench_expansion() {
    let corpus = corpus();
    assert_expands(&corpus);
    let outputs: Vec<_> = corpus.iter().map(|input| shape_of(expand(input))).collect();
    let times = fastest_per_item(
        corpus.len(),
        &[&|| derive(&corpus), &|| parse_only(&corpus), &|| {
            build_outputs(&outputs)
        }],
    );
    println!(
        "bench expansion items={} derive_us={:.2} parse_us={:.2} ratio={:.2} floor_us={:.2}",
        corpus.len(),
        times[0],
        times[1],
        times[0] / times[1],
        times[2]
    );
}

#[test]
#[ignore = "benchmark: run by bench/run in release"]
fn bench_scaling() {
    for fields in [10, 100, 1000] {
        let input = [struct_with_fields(fields)];
        assert_expands(&input);
        let times = fastest_per_item(1, &[&|| derive(&input), &|| parse_only(&input)]);
        println!(
            "bench scaling fields={fields} derive_us={:.2} per_field_us={:.4} parse_per_field_us={:.4}",
            times[0],
            times[0] / fields as f64,
            times[1] / fields as f64
        );
    }
}
